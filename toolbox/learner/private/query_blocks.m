function [first, last, P] = query_blocks(m, count, block_pairs)
%QUERY_BLOCKS Blocks of queries against M references, at most BLOCK_PAIRS pairs a block.
%   [FIRST, LAST, P] = QUERY_BLOCKS(M, COUNT, BLOCK_PAIRS) splits COUNT
%   queries into blocks of queries FIRST(j) to LAST(j), and gives the pair
%   matrices of the two shapes of block (NEAREST_BLOCK): P{1} that of a full
%   block, P{2} that of the last (the same matrix where the last is full).

b = max(1, min(count, floor(block_pairs / m)));
first = 1:b:count;
last = min(first + b - 1, count);
P = {pair_pattern(m, b)};
P{2} = P{1};
if ~isempty(last) && last(end) - first(end) + 1 ~= b
  P{2} = pair_pattern(m, last(end) - first(end) + 1);
end
end
