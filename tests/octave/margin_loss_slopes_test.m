% Tests of the Octave build of margin_loss_slopes; run with test('margin_loss_slopes_test.m').

%!test
%! [L, W] = margin_loss_slopes ([-1, 0.25, 2, NaN]);
%! assert ({L, W}, {1.78125, [1; 0.75; 0; 0]});

## Counted by columns: a column gives one margin, with a warning.
%!warning id=margin_loss_slopes:firstElementOnly
%! [L, W] = margin_loss_slopes ([-1; 0.25; 2; NaN]);
%! assert ({L, W}, {1.5, 1});

%!test
%! [L, W] = margin_loss_slopes ([0, -0, 1, 1 - 2^-53, 2^-1074, Inf, NaN, -Inf]);
%! assert (L, Inf);
%! assert (W, [1; 1; 0; 2^-53; 1; 0; 0; 1]);

%!test
%! [L, W] = margin_loss_slopes (zeros (1, 0));
%! assert ({L, size(W)}, {0, [0 1]});
%! assert (margin_loss_slopes ([0.5, 1]), 0.125);

%!error <margin_loss_slopes: Exactly One input arguments required.> margin_loss_slopes ()
%!error <margin_loss_slopes: Too many output arguments.> [a, b, c] = margin_loss_slopes (1);
%!error <margin_loss_slopes: Input array must be of type double.> margin_loss_slopes (single (1))
%!error <holds 0 values; 2 are needed> margin_loss_slopes (zeros (0, 2))
%!error <must be a real, full double array> margin_loss_slopes (1i)
