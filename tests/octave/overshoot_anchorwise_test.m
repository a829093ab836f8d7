% Tests of the Octave build of overshoot_anchorwise; run with test('overshoot_anchorwise_test.m').

%!shared A, B
%! A = [1 10; 2 20; 3 30];
%! B = [2 5 12; 4 1 0];

## Anchor j meets column j of B, in every column of A; row 1 listed twice is two anchors.
%!assert (overshoot_anchorwise (A, B, [1 3 1]), [17 2])
%!assert (overshoot_anchorwise (A, B(:, 1), 2), [2 0])
%!assert (class (overshoot_anchorwise (A, B, [1 1 1])), "double")

## The example of the help text.
%!assert (overshoot_anchorwise ([1 10; 2 20], [2 5; 4 1], [1 2]), [7 0])

## Each term folds in as (b + total) - a: 2^53 - 1, not 2^53.
%!assert (overshoot_anchorwise (1, [2^53; 2], 1), 2^53 - 1)
## Anchors in input order, rows from the top: any other order gives another total.
%!assert (overshoot_anchorwise (1, [1 1; 2^53 + 2, 2^53 + 2; 3 3], [1 1]), 2^54 + 12)

## Empty shapes; N_A is not compared with anything.
%!assert (overshoot_anchorwise (A, zeros (2, 0), zeros (1, 0)), [0 0])
%!assert (overshoot_anchorwise (A, zeros (0, 2), [1 2]), [0 0])
%!assert (size (overshoot_anchorwise (zeros (3, 0), B, [1 2 3])), [1 0])
%!assert (overshoot_anchorwise ([1 2 3 4], [5 6], [1 1]), [9 7 5 3])

## Up to three outputs pass the count test, but only the first is created.
%!error <element number 2 undefined in return list> [t, u, w] = overshoot_anchorwise (A, B, [1 1 1]);

## The frame's messages, in their order, then the kernel's own.
%!error <overshoot_anchorwise: Three input arguments required.> overshoot_anchorwise (A, B)
%!error <overshoot_anchorwise: Too many output arguments.> [a, b, c, d] = overshoot_anchorwise (A, B, [1 1 1]);
%!error <overshoot_anchorwise: Input array must be of type double.> overshoot_anchorwise (int8 (A), B, [1 1 1])
%!error <2nd dimension of 2nd vector must equal 1st dimension of 1st input> overshoot_anchorwise (A, B, [1 1])
%!error <2nd dimension of 2nd vector must equal 1st dimension of 1st input> overshoot_anchorwise (A, single (B), int8 ([1 1]))

## Octave keeps the message without its closing line feed.
%!test
%! try
%!   overshoot_anchorwise (A, ones (2, 2), [1 2 3]);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "overshoot_anchorwise:dimensionMismatch");
%!   assert (err.message, ["overshoot_anchorwise: 2nd dimension of 2nd vector must equal ", ...
%!                         "1st dimension of 1st input"]);
%! end_try_catch

## Bad inputs raise errors and the session goes on.
%!error <not an index in 1..3> overshoot_anchorwise (A, B, [1 4 1])
%!error <not an index in 1..3> overshoot_anchorwise (A, B, [1 0.5 1])
%!error <not an index in 1..3> overshoot_anchorwise (A, B, [NaN 1 1])
%!error <not an index in 1..3> overshoot_anchorwise (A, B, [1 1 Inf])
%!error <rounds past the end of the array> overshoot_anchorwise ([1 2], 5, 2 - eps)
%!error <must be a real, full double array> overshoot_anchorwise (A, single (B), [1 1 1])
%!error <must be a real, full double array> overshoot_anchorwise (A, B, int32 ([1 1 1]))
%!error <must be a real, full double array> overshoot_anchorwise (A, B, sparse ([1 1 1]))
%!error <must be a real, full double array> overshoot_anchorwise (sparse (A), B, [1 1 1])

%!test
%! try
%!   overshoot_anchorwise (A, B, [1 9 1]);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "overshoot_anchorwise:indexOutOfRange");
%! end_try_catch
%! assert (overshoot_anchorwise (A, B, [1 1 1]), [19 2]);
