% Tests of the Octave build of link_rank1_sum; run with test('link_rank1_sum_test.m').

%!shared X, w
%! X = [1 4; 2 6];
%! w = [0.5 10];

## The worked examples: each pair takes the weight of its first point.
%!assert (link_rank1_sum (X, [1; 2], w), [4.5 6 6 8])
%!assert (link_rank1_sum (X, [2; 1], w), [90 120 120 160])
%!assert (link_rank1_sum (X, [1 2; 2 1], w), [94.5 126 126 168])
%!assert (link_rank1_sum (X, [1.9; 2.5], w), [4.5 6 6 8])
%!assert (link_rank1_sum (X, [2; 2], w), [0 0 0 0])
%!assert (class (link_rank1_sum (X, [1; 2], w)), "double")
%!assert (link_rank1_sum ([0 1 3], [2 1 2; 1 3 3], [1 10 100]), 59)

## Empty shapes: the weights are not read.
%!assert (link_rank1_sum (X, zeros (2, 0), []), [0 0 0 0])
%!assert (size (link_rank1_sum (zeros (0, 2), [2 0.5; 1 2], [])), [1 0])

## Operation order: (3 * 3) * 0.1 is 0.9, where 3 * (3 * 0.1) is not.
%!assert (link_rank1_sum ([3 0; 3 0], [1; 2], [0.1 1]), [0.9 0.9 0.9 0.9])
## Terms 2^54, 1, 1, 1 in ascending pair order; the other order gives 2^54 + 4.
%!assert (link_rank1_sum ([2^27 0 1], [1 3 3 3; 2 2 2 2], [1 1 1]), 2^54)
%!assert (link_rank1_sum ([2^27 0 1], [3 3 3 1; 2 2 2 2], [1 1 1]), 2^54 + 4)

## Exactly symmetric on random input.
%!test
%! M = 6;
%! Y = randn (M, 9) .* 2 .^ randi ([-20 20], M, 9);
%! S = reshape (link_rank1_sum (Y, randi (9, 2, 40), randn (1, 9)), M, M);
%! assert (typecast (S(:), "uint64"), typecast (reshape (S.', [], 1), "uint64"));

## The frame's messages, in their order.
%!error <link_rank1_sum: Exactly three input arguments required.> link_rank1_sum (X, [1; 2])
%!error <link_rank1_sum: Exactly three input arguments required.> link_rank1_sum (X, [1; 2], w, w)
%!error <link_rank1_sum: Too many output arguments.> [a, b] = link_rank1_sum (X, [1; 2], w);
%!error <link_rank1_sum: Input array must be of type double.> link_rank1_sum (int8 (X), [1; 2], w)

## Bad inputs raise errors and the session goes on. A first index in (0, 1) selects column 1
## but would take the weight before the first.
%!error <element 2 is 3, not an index in 1..2> link_rank1_sum (X, [1; 3], w)
%!error <element 1 is 0.5, not an index in 1..2> link_rank1_sum (X, [0.5; 2], w)
%!assert (link_rank1_sum (X, [2; 0.5], w), [90 120 120 160])
%!error <not an index in 1..2> link_rank1_sum (X, [NaN; 2], w)
%!error <not an index in 1..2> link_rank1_sum (X, [1; Inf], w)
%!error <holds 2 values; 3 are needed> link_rank1_sum ([0 1 3], [1 3; 3 1], [1 10])
%!error <holds 3 values; 6 are needed> link_rank1_sum (X, [1 2 1], w)
%!error <must be a real, full double array> link_rank1_sum (X, single ([1; 2]), w)
%!error <must be a real, full double array> link_rank1_sum (X, [1; 2], int32 (w))
%!error <must be a real, full double array> link_rank1_sum (X, [1; 2], w + 1i)
%!error <must be a real, full double array> link_rank1_sum (sparse (X), [1; 2], w)

%!test
%! try
%!   link_rank1_sum ([0 1 3], [3; 1], [1 10]);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "link_rank1_sum:tooFewElements");
%! end_try_catch
%! assert (link_rank1_sum ([0 1 3], [1; 3], [1 10]), 9);
