% Tests of the Octave build of pair_sqnorms_capped; run with test('pair_sqnorms_capped_test.m').

%!shared X8, X7
%! X8 = [ones(8, 1), zeros(8, 1)];
%! X7 = [ones(7, 1), zeros(7, 1)];

## Stopped after the first group of four rows once the sum passes threshold + 1.
%!assert (pair_sqnorms_capped (X8, [1; 2], 0), 4)
%!assert (pair_sqnorms_capped (X8, [1 2; 2 1], [7 Inf]), [8; 8])
%!assert (pair_sqnorms_capped (X7, [1 1; 2 2], [2.5 3]), [4; 7])
%!assert (pair_sqnorms_capped (X8, [1; 2], NaN), 8)
%!assert (pair_sqnorms_capped ([5 0; 5 0; 5 0], [1; 2], -Inf), 75)
%!assert (pair_sqnorms_capped ([[0; 0; 0; 0; 10], zeros(5, 1)], [1; 2], 0), 100)
%!assert (pair_sqnorms_capped (X8, [1.9 1; 2.9 1], [-5 -5]), [4; 0])

## The example of the help text.
%!assert (pair_sqnorms_capped (X8, [1 1; 2 2], [0 Inf]), [4; 8])

## One running sum: 2^54 + 4 where the four-lane pair_sqnorms gives 2^54.
%!test
%! X = [[2^27; 0; 0; 0; 1; 1; 1; 1], zeros(8, 1)];
%! assert (pair_sqnorms_capped (X, [1; 2], Inf), 2^54 + 4);
%! assert (pair_sqnorms (X, [1; 2]), 2^54);
%! assert (pair_sqnorms_capped ([[1; 1; 1; 2^27], zeros(4, 1)], [1; 2], Inf), 2^54 + 4);
%! assert (pair_sqnorms_capped ([[2^27; 1; 1; 1], zeros(4, 1)], [1; 2], Inf), 2^54);

%!assert (size (pair_sqnorms_capped (X8, zeros (2, 0), [])), [0 1])
%!assert (pair_sqnorms_capped (zeros (0, 2), [1; 2], 0), 0)

## The frame's messages, in their order.
%!error <pair_sqnorms_capped: Exactly Three input arguments required.> pair_sqnorms_capped (X8, [1; 2])
%!error <pair_sqnorms_capped: Too many output arguments.> [a, b] = pair_sqnorms_capped (X8, [1; 2], 0);
%!error <pair_sqnorms_capped: Input array must be of type double.> pair_sqnorms_capped (single (X8), [1; 2], 0)

## Bad inputs raise errors.
%!error <not an index in 1..2> pair_sqnorms_capped (X8, [1; 3], 0)
%!error <not an index in 1..2> pair_sqnorms_capped (X8, [NaN; 1], 0)
%!error <holds 1 values; 2 are needed> pair_sqnorms_capped (X8, [1 2; 2 1], 0)
%!error <holds 2 values; 4 are needed> pair_sqnorms_capped (X8, [1 2], 0)
%!error <must be a real, full double array> pair_sqnorms_capped (X8, [1; 2], single (0))
%!error <must be a real, full double array> pair_sqnorms_capped (X8, [1; 2], sparse (1))
%!error <must be a real, full double array> pair_sqnorms_capped (sparse (X8), [1; 2], 0)
