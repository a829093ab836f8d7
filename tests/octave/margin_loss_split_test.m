% Tests of the Octave build of margin_loss_split; run with test('margin_loss_split_test.m').

%!test
%! [L, W, S] = margin_loss_split ([-1, 0.25, 2, NaN]);
%! assert (L, 1.78125);
%! assert (W, [1; 0.75; 0; 0]);
%! assert (S, [-1; -0.75; 0; 0]);
%! assert (1 ./ S(3:4), [Inf; Inf]);   # flat slopes stay +0

## Counted by columns: a column gives one margin, with a warning.
%!warning id=margin_loss_split:firstElementOnly
%! [L, W, S] = margin_loss_split ([-1; 0.25; 2; NaN]);
%! assert ({L, W, S}, {1.5, 1, -1});

%!test
%! [L, W, S] = margin_loss_split ([-1 2 7; 0.25 7 7]);
%! assert ({L, W, S}, {1.78125, [1; 0.75; 0], [-1; -0.75; 0]});

## Region borders.
%!test
%! m = [0, -0, 1, 1 - 2^-53, 2^-1074, Inf, NaN, 0.5, -2];
%! [L, W, S] = margin_loss_split (m);
%! assert (L, 1.5 + 0.125 + 2.5);
%! assert (W, [1; 1; 0; 2^-53; 1; 0; 0; 0.5; 1]);
%! assert (S, [-1; -1; 0; -2^-53; -1; 0; 0; -0.5; -1]);

%!test
%! [L, W, S] = margin_loss_split (-Inf);
%! assert ({L, W, S}, {Inf, 1, -1});

%!test
%! [L, W, S] = margin_loss_split (zeros (1, 0));
%! assert ({L, size(W), size(S)}, {0, [0 1], [0 1]});
%! assert (margin_loss_split (zeros (4, 0)), 0);
%! assert (margin_loss_split ([-1, 0.25]), 1.78125);

%!error <margin_loss_split: Exactly One input arguments required.> margin_loss_split (1, 2)
%!error <margin_loss_split: Too many output arguments.> [a, b, c, d] = margin_loss_split (1);
%!error <margin_loss_split: Input array must be of type double.> margin_loss_split (int8 (1))

## Columns without values are rejected, not read and not taken as empty.
%!error <holds 0 values; 3 are needed> margin_loss_split (zeros (0, 3))
%!error <must be a real, full double array> margin_loss_split (sparse ([1, 2]))
