% Tests of the Octave build of bin_totals; run with test('bin_totals_test.m').

%!shared v, b
%! v = [1; 2; 3; 4];
%! b = [2; 1; 2; 3];

%!assert (bin_totals (v, b, 4), [2; 4; 4; 0])
## A row of values has one row: only its first value is binned, with a warning.
%!warning id=bin_totals:firstElementOnly assert (bin_totals (v', b, 4), [0; 1; 0; 0])
## Indices truncate; the bin count is read by value from any numeric class.
%!assert (bin_totals ([1; 2], [1.9; 2.7], 2), [1; 2])
%!assert (bin_totals (v, b, int32 (4)), [2; 4; 4; 0])
%!assert (bin_totals (v, b, single (4.5)), [2; 4; 4; 0])
%!assert (class (bin_totals (v, b, 4)), "double")
## Each 1 is lost against the running 1e16.
%!assert (bin_totals ([1e16; 1; 1], [1; 1; 1], 1), 1e16)
%!assert (bin_totals ([1; 1; 1e16], [1; 1; 1], 1), 1e16 + 2)

## Empty shapes.
%!assert (bin_totals (zeros (0, 1), zeros (0, 1), 3), [0; 0; 0])
%!assert (size (bin_totals (zeros (0, 1), zeros (0, 1), 0)), [0 1])

## The frame's messages, in their order.
%!error <bin_totals: Exactly Three input arguments required.> bin_totals (v, b)
%!error <bin_totals: Exactly Three input arguments required.> bin_totals (v, b, 4, 1)
%!error <bin_totals: Too many output arguments.> [s, t] = bin_totals (v, b, 4);
%!error <bin_totals: Input array must be of type double.> bin_totals (single (v), b, 4)
%!error <bin_totals: Input array must be of type double.> bin_totals (int32 (v), b, 4)

## Bad inputs raise errors and the session goes on.
%!error <not an index in 1..4> bin_totals (v, [2; 1; 5; 3], 4)
%!error <not an index in 1..4> bin_totals (v, [2; 0.5; 2; 3], 4)
%!error <not an index in 1..4> bin_totals (v, [2; NaN; 2; 3], 4)
%!error <not an index in 1..3> bin_totals (v, [2; 1; 4; 3], 3.9)
%!error <not an index in 1..0> bin_totals (v, b, 0)
%!error <bin_totals: Out of memory.> bin_totals (zeros (0, 1), zeros (0, 1), 2^58)
%!error <holds 3 values; 4 are needed> bin_totals (v, [1 2 3], 4)
%!error <holds 0 values; 4 are needed> bin_totals (zeros (4, 0), b, 4)
%!error <integer part must lie in 0..> bin_totals (v, b, -1)
%!error <integer part must lie in 0..> bin_totals (v, b, NaN)
%!error <integer part must lie in 0..> bin_totals (v, b, Inf)
%!error <must be a real numeric scalar> bin_totals (v, b, [])
%!error <must be a real numeric scalar> bin_totals (v, b, 4 + 1i)
%!error <must be a real numeric scalar> bin_totals (v, b, "a")
%!error <must be a real, full double array> bin_totals (v, single (b), 4)
%!error <must be a real, full double array> bin_totals (v, sparse (b), 4)
%!error <must be a real, full double array> bin_totals (sparse (v), b, 4)

%!test
%! try
%!   bin_totals (v, b, 2);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "bin_totals:indexOutOfRange");
%! end_try_catch
%! assert (bin_totals (v, b, 3), [2; 4; 4]);
