% Tests of the Octave build of pair_sqnorms; run with test('pair_sqnorms_test.m').

%!shared X
%! X = [0 1 3; 0 0 4];

%!assert (pair_sqnorms (X, [1 1 3.9 2; 2 3 1 2]), [1; 25; 25; 0])
%!assert (size (pair_sqnorms (X, zeros (2, 0))), [0 1])
%!assert (pair_sqnorms (zeros (0, 3), [1; 3]), 0)
%!assert (class (pair_sqnorms (X, [1; 2])), "double")

## Four lanes: 2^54 in lane 1, ones elsewhere; the tail row joins lane 3.
%!assert (pair_sqnorms ([2^27; 1; 1; 1; 1], [1; 1]), 0)
%!assert (pair_sqnorms ([[2^27; 1; 1; 1; 1], zeros(5, 1)], [1; 2]), 2^54 + 4)
%!assert (pair_sqnorms ([[0; 0; 2^27; 0; 1; 1; 1], zeros(7, 1)], [2; 1]), 2^54)

## The frame's messages, in their order.
%!error <pair_sqnorms: Exactly Two input arguments required.> pair_sqnorms (X)
%!error <pair_sqnorms: Exactly Two input arguments required.> pair_sqnorms (X, [1; 2], 3)
%!error <pair_sqnorms: Too many output arguments.> [a, b] = pair_sqnorms (X, [1; 2]);
%!error <pair_sqnorms: Input array must be of type double.> pair_sqnorms (single (X), [1; 2])
%!error <pair_sqnorms: Input array must be of type double.> pair_sqnorms (int32 (X), [1; 2])

## Bad inputs raise errors and the session goes on.
%!error <not an index in 1..3> pair_sqnorms (X, [1; 4])
%!error <not an index in 1..3> pair_sqnorms (X, [0; 1])
%!error <not an index in 1..3> pair_sqnorms (X, [NaN; 1])
%!error <not an index in 1..3> pair_sqnorms (X, [1; Inf])
%!error <holds 3 values; 6 are needed> pair_sqnorms (X, [1 2 3])
%!error <must be a real, full double array> pair_sqnorms (X, single ([1; 2]))
%!error <must be a real, full double array> pair_sqnorms (X, int32 ([1; 2]))
%!error <must be a real, full double array> pair_sqnorms (X, [1; 2] + 1i)
%!error <must be a real, full double array> pair_sqnorms (X, sparse ([1; 2]))
%!error <must be a real, full double array> pair_sqnorms (sparse (X), [1; 2])
%!error <must be a real, full double array> pair_sqnorms (X + 1i, [1; 2])

%!test
%! try
%!   pair_sqnorms (X, [1; 9]);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "pair_sqnorms:indexOutOfRange");
%! end_try_catch
%! assert (pair_sqnorms (X, [3; 1]), 25);
