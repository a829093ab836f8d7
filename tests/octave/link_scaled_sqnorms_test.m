% Tests of the Octave build of link_scaled_sqnorms; run with test('link_scaled_sqnorms_test.m').

%!shared X, w
%! X = [1 4; 2 6];
%! w = [0.5 10];

## The worked example: 4.5 + 8 for the first pair, 90 + 160 for the second.
%!assert (link_scaled_sqnorms (X, [1 2], [2 1], w), [12.5; 250])
%!assert (link_scaled_sqnorms (X, [1; 2], [2 1], w), [12.5; 250])
%!assert (link_scaled_sqnorms (X, [1 1; 2 2], [2 1 1 2], w), [12.5; 250; 0; 0])
%!assert (link_scaled_sqnorms (X, 1.9, 2.5, w), 12.5)
%!assert (class (link_scaled_sqnorms (X, 1, 2, w)), "double")

## Empty shapes: the weights are not read.
%!assert (size (link_scaled_sqnorms (X, [], [], [])), [0 1])
%!assert (link_scaled_sqnorms (zeros (0, 2), [0.5 2], [2 1], []), [0; 0])

## Operation order: (0.1 * 3) * 3, not 0.1 * (3 * 3) nor 0.1 times the sum.
%!assert (link_scaled_sqnorms ([3 0], 1, 2, [0.1 1]), (0.1 * 3) * 3)
%!assert (link_scaled_sqnorms ([3 0], 1, 2, [0.1 1]) != 0.1 * 9)
## One running sum in ascending rows; four lanes or the reverse order give 2^54 + 4.
%!assert (link_scaled_sqnorms ([[2^27; 1; 1; 1; 1], zeros(5, 1)], 1, 2, [1 1]), 2^54)

## The index-length check comes after the frame's checks and before any other. Octave drops
## the message's trailing line feed from the error message.
%!test
%! try
%!   link_scaled_sqnorms (X, [1 2 1], [2 1 1 2], w);
%!   error ("no error raised");
%! catch err
%!   assert (err.message,
%!           "link_scaled_sqnorms: Hey Quorp! Both index vectors must have same length!");
%!   assert (err.identifier, "link_scaled_sqnorms:indexLengths");
%! end_try_catch
%!error <Hey Quorp! Both index vectors must have same length!> link_scaled_sqnorms (X + 1i, single ([1 2 1]), int8 (1), true)
%!error <link_scaled_sqnorms: Exactly four input arguments required.> link_scaled_sqnorms (X, 1, [1 2])
%!error <link_scaled_sqnorms: Exactly four input arguments required.> link_scaled_sqnorms (X, 1, 2, w, w)
%!error <link_scaled_sqnorms: Too many output arguments.> [a, b] = link_scaled_sqnorms (X, 1, [1 2], w);
%!error <link_scaled_sqnorms: Input array must be of type double.> link_scaled_sqnorms (single (X), 1, [1 2], w)

## Bad inputs raise errors and the session goes on. A first index in (0, 1) selects column 1
## but would take the weight before the first.
%!error <element 2 is 3, not an index in 1..2> link_scaled_sqnorms (X, [1 2], [2 3], w)
%!error <element 1 is 0.5, not an index in 1..2> link_scaled_sqnorms (X, 0.5, 2, w)
%!assert (link_scaled_sqnorms (X, 2, 0.5, w), 250)
%!error <not an index in 1..2> link_scaled_sqnorms (X, NaN, 2, w)
%!error <not an index in 1..2> link_scaled_sqnorms (X, 1, -Inf, w)
%!error <holds 1 values; 2 are needed> link_scaled_sqnorms (X, 2, 1, 0.5)
%!error <must be a real, full double array> link_scaled_sqnorms (X, single (1), 2, w)
%!error <must be a real, full double array> link_scaled_sqnorms (X, 1, int32 (2), w)
%!error <must be a real, full double array> link_scaled_sqnorms (X, 1, 2, sparse (w))
%!error <must be a real, full double array> link_scaled_sqnorms (X + 1i, 1, 2, w)
%!error <Out of memory> link_scaled_sqnorms (zeros (2^45, 0), [], [], [])

%!test
%! try
%!   link_scaled_sqnorms (X, 2, 1, 0.5);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "link_scaled_sqnorms:tooFewElements");
%! end_try_catch
%! assert (link_scaled_sqnorms (X, 1, 2, 0.5), 12.5);
