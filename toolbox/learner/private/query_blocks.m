function [first, last, chunk] = query_blocks(m, count, block_pairs)
%QUERY_BLOCKS Blocks of queries against M references, at most BLOCK_PAIRS pairs a product.
%   [FIRST, LAST, CHUNK] = QUERY_BLOCKS(M, COUNT, BLOCK_PAIRS) splits COUNT
%   queries into blocks of queries FIRST(j) to LAST(j), each of which meets
%   the references CHUNK at a time (NEAREST_BLOCK): a block's memory is that
%   of BLOCK_PAIRS pairs, and its queries share each reading of the
%   references, however many there are.

chunk = max(1, min(m, 2^14));
b = max(1, min(count, floor(block_pairs / chunk)));
first = 1:b:count;
last = min(first + b - 1, count);
end
