% Tests of the Octave build of overshoot_columnwise; run with test('overshoot_columnwise_test.m').

%!shared A, B
%! A = [1 10; 2 20; 3 30];
%! B = [2.5 25; 1 10];

## Column i of B against the anchors of column i of A; row 1 listed twice counts twice, a value
## equal to its anchor adds nothing.
%!assert (overshoot_columnwise (A, B, [1 3 1]), [3 30])
%!assert (overshoot_columnwise (A, B, [3.5; 3.5]), [0 0])
%!assert (class (overshoot_columnwise (A, B, 1)), "double")

## The example of the help text.
%!assert (overshoot_columnwise ([1 10; 2 20], [2.5 25; 1 10], [1 2 1]), [3.5 35])

## Each term folds in as (b + total) - a: 2^53 - 1, not 2^53.
%!assert (overshoot_columnwise (1, [2^53; 2], 1), 2^53 - 1)
## Anchors in input order, rows from the top: any other order gives another total.
%!assert (overshoot_columnwise (1, [1; 2^53 + 2; 3], [1 1]), 2^54 + 12)

## Empty shapes.
%!assert (overshoot_columnwise (A, B, zeros (1, 0)), [0 0])
%!assert (overshoot_columnwise (A, zeros (0, 2), [1 2]), [0 0])
%!assert (size (overshoot_columnwise (zeros (3, 0), zeros (2, 0), 1)), [1 0])

## Up to three outputs pass the count test, but only the first is created.
%!error <element number 2 undefined in return list> [t, u] = overshoot_columnwise (A, B, 1);

## The frame's messages, in their order, then the kernel's own.
%!error <overshoot_columnwise: Three input arguments required.> overshoot_columnwise (A, B)
%!error <overshoot_columnwise: Too many output arguments.> [a, b, c, d] = overshoot_columnwise (A, B, 1);
%!error <overshoot_columnwise: Input array must be of type double.> overshoot_columnwise (single (A), B, 1)
%!error <2nd dimension of 2nd vector must equal 1st dimension of 1st input> overshoot_columnwise (A, [1 2 3], 1)
%!error <2nd dimension of 2nd vector must equal 1st dimension of 1st input> overshoot_columnwise (A, single ([1 2 3]), int8 (1))

## Octave keeps the message without its closing line feed.
%!test
%! try
%!   overshoot_columnwise (A, ones (2, 3), 1);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "overshoot_columnwise:dimensionMismatch");
%!   assert (err.message, ["overshoot_columnwise: 2nd dimension of 2nd vector must equal ", ...
%!                         "1st dimension of 1st input"]);
%! end_try_catch

## Bad inputs raise errors and the session goes on.
%!error <not an index in 1..3> overshoot_columnwise (A, B, 4)
%!error <not an index in 1..3> overshoot_columnwise (A, B, 0.5)
%!error <not an index in 1..3> overshoot_columnwise (A, B, NaN)
%!error <not an index in 1..3> overshoot_columnwise (A, B, -Inf)
%!error <rounds past the end of the array> overshoot_columnwise ([1 2], [5 5], 2 - eps)
%!error <must be a real, full double array> overshoot_columnwise (A, single (B), 1)
%!error <must be a real, full double array> overshoot_columnwise (A, B, int32 (1))
%!error <must be a real, full double array> overshoot_columnwise (A, sparse (B), 1)
%!error <must be a real, full double array> overshoot_columnwise (A + 1i, B, 1)

%!test
%! try
%!   overshoot_columnwise (A, B, 9);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "overshoot_columnwise:indexOutOfRange");
%! end_try_catch
%! assert (overshoot_columnwise (A, B, 1), [1.5 15]);
