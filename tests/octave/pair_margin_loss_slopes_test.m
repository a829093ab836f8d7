% Tests of the Octave build of pair_margin_loss_slopes; run with
% test('pair_margin_loss_slopes_test.m').

%!shared X, P, T, G
%! X = [0 1 3; 0 0 4];
%! P = [1 1 2 1; 2 3 2 3];
%! T = [0.5 30 0.25 2];
%! G = [2 1 2 1];

%!test
%! [L, W, S] = pair_margin_loss_slopes (X, P, T, G, 3, 3);
%! assert (L, 6.375);
%! assert (W, [0 0.5 0; 1 0 0; 0 1 0; 0 0 0]);
%! assert (S, [0 0 -0.5; 0 0 -1; 0 0 -1; 0 0 0]);
%! assert (pair_margin_loss_slopes (X, P, T, G, 3, 3), pair_margin_loss (X, P, T));

## Group 2.7 is column 2, 0.5 column 1; slope column 2.9 is column 2; scalars of any class.
%!test
%! [L, W, S] = pair_margin_loss_slopes (X, [1 1; 1 1], [1 1], [2.7 0.5], 2.9, int8 (3));
%! assert (L, 3);
%! assert (W, [0 1 0; 1 0 0]);
%! assert (S, [0 -1 0; 0 -1 0]);

## Every pair flat: no groups, any finite slope column, any group index.
%!test
%! [L, W, S] = pair_margin_loss_slopes (X, P, [0 24 -1 -3], [NaN 0 -3 9], -4.5, 0);
%! assert ({L, size(W), size(S)}, {0, [4 0], [4 0]});

%!test
%! [L, W, S] = pair_margin_loss_slopes (X, zeros (2, 0), [], [], 1, 3);
%! assert ({L, size(W), size(S)}, {0, [0 3], [0 3]});

%!error <pair_margin_loss_slopes: Exactly Six input arguments required.> pair_margin_loss_slopes (X, P, T, G, 3)
%!error <pair_margin_loss_slopes: Too many output arguments.> [a, b, c, d] = pair_margin_loss_slopes (X, P, T, G, 3, 3);
%!error <pair_margin_loss_slopes: Input array must be of type double.> pair_margin_loss_slopes (single (X), P, T, G, 3, 3)

## Bad inputs raise errors.
%!error <not an index in 1..3> pair_margin_loss_slopes (X, [1; 5], 0, 1, 1, 1)
%!error <holds 3 values; 4 are needed> pair_margin_loss_slopes (X, P, T, [1 1 1], 3, 3)
%!error <must be a real, full double array> pair_margin_loss_slopes (X, P, T, int8 (G), 3, 3)
%!error <it must be finite> pair_margin_loss_slopes (X, P, T, G, NaN, 3)
%!error <it must be finite> pair_margin_loss_slopes (X, P, T, G, -Inf, 3)
%!error <integer part must lie in 0..> pair_margin_loss_slopes (X, P, T, G, 3, -1)
%!error <integer part must lie in 0..> pair_margin_loss_slopes (X, P, T, G, 3, NaN)
%!error <integer part must lie in 0..> pair_margin_loss_slopes (X, P, T, G, 3, Inf)
%!error <must be a real numeric scalar> pair_margin_loss_slopes (X, P, T, G, [], 3)
%!error <more than can be addressed> pair_margin_loss_slopes (X, P, T, G, 3, 2^58)

## A pair that writes needs its group and the slope column in 1..k.
%!error <element 1 is 4, not an index in 1..3; pair 1 is not flat> pair_margin_loss_slopes (X, P, T, [4 1 2 1], 3, 3)
%!error <must lie in 1..3, since pair 1 is not flat> pair_margin_loss_slopes (X, P, T, G, 4, 3)
%!error <must lie in 1..2, since pair 1 is not flat> pair_margin_loss_slopes (X, P, T, [1 1 1 1], 0.5, 2)
%!error <not an index in 1..0> pair_margin_loss_slopes (X, P, T, G, 1, 0)

%!test
%! try
%!   [L, W, S] = pair_margin_loss_slopes (X, P, T, [2 1 3 1], 2, 2);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "pair_margin_loss_slopes:indexOutOfRange");
%! end_try_catch
%! ## A flat pair's group index is never used.
%! assert (pair_margin_loss_slopes (X, P, T, [2 1 2 NaN], 2, 2), 6.375);
