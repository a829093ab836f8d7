% Tests of the Octave build of pair_margin_loss; run with test('pair_margin_loss_test.m').

%!shared X, P, T
%! X = [0 1 3; 0 0 4];
%! P = [1 1 2 1; 2 3 2 3];
%! T = [0.5 30 0.25 2];

## Distances 1, 25, 0, 25; margins 0.5, -5, -0.25, 23.
%!assert (pair_margin_loss (X, P, T), 6.375)
%!assert (pair_margin_loss (X, P, T'), 6.375)
%!assert (pair_margin_loss (X, zeros (2, 0), []), 0)
%!assert (pair_margin_loss (zeros (0, 3), [1 2; 2 3], [0.5 -0.5]), 1.125)

## Four rows differing by 1: distance 4.
%!assert (pair_margin_loss ([ones(4, 1), zeros(4, 1)], [1 1 1; 2 2 2], [4 3.5 5]), 2.125)
## Eight rows, threshold 0: stopped at 4, flat like the full distance 8.
%!assert (pair_margin_loss ([ones(8, 1), zeros(8, 1)], [1; 2], 0), 0)
%!assert (pair_margin_loss (X, [1 1; 2 2], [NaN Inf]), Inf)
%!assert (pair_margin_loss ([NaN 0; 0 0], [1; 2], 5), 0)

%!test
%! [L, W, S] = pair_margin_loss_slopes (X, P, T, [2 1 2 1], 3, 3);
%! assert (pair_margin_loss (X, P, T), L);

%!error <pair_margin_loss: Exactly Three input arguments required.> pair_margin_loss (X, P)
%!error <pair_margin_loss: Too many output arguments.> [a, b] = pair_margin_loss (X, P, T);
%!error <pair_margin_loss: Input array must be of type double.> pair_margin_loss (int32 (X), P, T)

%!error <not an index in 1..3> pair_margin_loss (X, [1; 4], 0)
%!error <not an index in 1..3> pair_margin_loss (X, [1; -Inf], 0)
%!error <holds 3 values; 4 are needed> pair_margin_loss (X, P, [1 2 3])
%!error <holds 2 values; 4 are needed> pair_margin_loss (X, [1 2], [1 2])
%!error <must be a real, full double array> pair_margin_loss (X, P, single (T))
%!error <must be a real, full double array> pair_margin_loss (X, sparse (P), T)
