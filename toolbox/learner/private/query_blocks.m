function [first, last] = query_blocks(m, count, block_pairs)
%QUERY_BLOCKS Blocks of queries against M references, at most BLOCK_PAIRS pairs a block.
%   [FIRST, LAST] = QUERY_BLOCKS(M, COUNT, BLOCK_PAIRS) splits COUNT queries
%   into blocks of queries FIRST(j) to LAST(j).

b = max(1, min(count, floor(block_pairs / m)));
first = 1:b:count;
last = min(first + b - 1, count);
end
