function [triplets, dc, clock] = triplets_within(Y, pairs, dt, k, widen, reach, block, ...
                                                 with_distances, clock)
%TRIPLETS_WITHIN The triplets within reach among candidate pairs, at the mapped points Y.
%   [TRIPLETS, DC, CLOCK] = TRIPLETS_WITHIN(Y, PAIRS, DT, K, WIDEN, REACH,
%   BLOCK, WITH_DISTANCES, CLOCK): candidate pair p (anchor i, impostor l,
%   a column of PAIRS) with each target pair t of i (DT their squared
%   distances, K per point) with d(i, l) < WIDEN * (d(i, j) + 1), by p, then
%   by t: TRIPLETS.pair_of(q) and TRIPLETS.target_of(q) are the columns of
%   PAIRS and of the target pairs, and TRIPLETS.pairs the pairs themselves
%   (PAIRS(:, pair_of)). DC holds the candidates' distances (where
%   WITH_DISTANCES, else []). Only the candidates within REACH of their
%   anchor (that of its farthest target) can have one. BLOCK candidates are
%   compared at a time; CLOCK gains the kernels' time.

[clock, dc] = kernel_clock(clock, 'pair_sqnorms', Y, pairs);
dc = dc';
anchors = pairs(1, :);
near = find(dc < reach(anchors));
anchors = anchors(near);
d_near = dc(near);
if ~with_distances
  dc = [];
end
% Column q of within: the targets of near candidate q, compared a block of candidates at a
% time (each block's k x b bounds a few MB).
bound = widen * (reshape(dt, k, []) + 1);
within = false(k, numel(near));
for first = 1:block:numel(near)
  last = min(first + block - 1, numel(near));
  within(:, first:last) = d_near(first:last) < bound(:, anchors(first:last));
end
d_near = [];
% Position f = (q - 1) * k + r of within is target pair (i - 1) * k + r of anchor i of near
% candidate q. (The arrays of one step go before the next is made: at 25 million triplets
% each holds 200 MB.)
found = reshape(find(within), 1, []);
within = [];
q = ceil(found / k);
target_of = found + (anchors(q) - q) * k;
found = [];
anchors = [];
pair_of = near(q);
q = [];
near = [];
triplets = struct('pair_of', pair_of, 'target_of', target_of, 'pairs', pairs(:, pair_of));
end
