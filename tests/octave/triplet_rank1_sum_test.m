% Tests of the Octave build of triplet_rank1_sum; run with test('triplet_rank1_sum_test.m').

%!shared X
%! X = [0 1 3; 0 0 0];

## The worked example: b = (-1, 0), c = (-3, 0).
%!assert (triplet_rank1_sum (X, [1; 2; 3], 1), [8 0 0 0])
%!assert (class (triplet_rank1_sum (X, [1; 2; 3], 1)), "double")
## Two triplets with the weights at their own positions; 0.5 selects column 1, 3.99 column 3.
%!assert (triplet_rank1_sum (X, [1 1; 2 3; 3 1], [1 0.5]), [3.5 0 0 0])
%!assert (triplet_rank1_sum (X, [3.99; 0.5; 2], 1), [-5 0 0 0])

## Empty shapes: the weights are not read.
%!assert (triplet_rank1_sum (X, zeros (3, 0), []), [0 0 0 0])
%!assert (size (triplet_rank1_sum (zeros (0, 3), [1; 2; 3], [])), [1 0])

## Operation order: (3 - 1) * 0.1 is 0.2, where 3 * 0.1 - 1 * 0.1 is not.
%!assert (triplet_rank1_sum ([1 0 0; 3 2 0], [1; 2; 3], 0.1), [0 0.2 0.2 0.8])
## Terms 2^54, 1, 1, 1 summed in ascending triplet order; the other order gives 2^54 + 4.
%!assert (triplet_rank1_sum ([1 0], repmat ([1; 1; 2], 1, 4), [2^54 1 1 1]), 2^54)
%!assert (triplet_rank1_sum ([1 0], repmat ([1; 1; 2], 1, 4), [1 1 1 2^54]), 2^54 + 4)
## One sum of per-triplet terms 0 and 1, never two sums of 2^54 + 1 and 2^54.
%!assert (triplet_rank1_sum ([2^27 0 2^27-1], [1 1; 2 1; 2 3], [1 1]), 1)

## Exactly symmetric on random input.
%!test
%! M = 6;
%! Y = randn (M, 9) .* 2 .^ randi ([-20 20], M, 9);
%! S = reshape (triplet_rank1_sum (Y, randi (9, 3, 40), randn (1, 40)), M, M);
%! assert (typecast (S(:), "uint64"), typecast (reshape (S.', [], 1), "uint64"));

## The frame's messages, in their order.
%!error <triplet_rank1_sum: Exactly three input arguments required.> triplet_rank1_sum (X, [1; 2; 3])
%!error <triplet_rank1_sum: Exactly three input arguments required.> triplet_rank1_sum (X, [1; 2; 3], 1, 1)
%!error <triplet_rank1_sum: Too many output arguments.> [a, b] = triplet_rank1_sum (X, [1; 2; 3], 1);
%!error <triplet_rank1_sum: Input array must be of type double.> triplet_rank1_sum (single (X), [1; 2; 3], 1)

## Bad inputs raise errors and the session goes on.
%!error <element 3 is 4, not an index in 1..3> triplet_rank1_sum (X, [1; 2; 4], 1)
%!error <not an index in 1..3> triplet_rank1_sum (X, [0; 2; 3], 1)
%!error <not an index in 1..3> triplet_rank1_sum (X, [1; NaN; 3], 1)
%!error <not an index in 1..3> triplet_rank1_sum (X, [1; 2; -Inf], 1)
%!error <holds 3 values; 9 are needed> triplet_rank1_sum (X, [1 2 3], [1 1 1])
%!error <holds 1 values; 2 are needed> triplet_rank1_sum (X, [1 1; 2 3; 3 2], 1)
%!error <must be a real, full double array> triplet_rank1_sum (X, int32 ([1; 2; 3]), 1)
%!error <must be a real, full double array> triplet_rank1_sum (X, [1; 2; 3], single (1))
%!error <must be a real, full double array> triplet_rank1_sum (X, [1; 2; 3], true)
%!error <must be a real, full double array> triplet_rank1_sum (X, sparse ([1; 2; 3]), 1)
%!error <must be a real, full double array> triplet_rank1_sum (X + 1i, [1; 2; 3], 1)
%!error <more than can be addressed> triplet_rank1_sum (zeros (2^32, 0), zeros (3, 0), [])

%!test
%! try
%!   triplet_rank1_sum (X, [1; 2; 9], 1);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "triplet_rank1_sum:indexOutOfRange");
%! end_try_catch
%! assert (triplet_rank1_sum (X, [1; 2; 3], 2), [16 0 0 0]);
