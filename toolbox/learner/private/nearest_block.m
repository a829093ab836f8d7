function out = nearest_block(Y, m, queries, k, own, P)
%NEAREST_BLOCK One block of a nearest-neighbour search: the K nearest references of queries.
%   OUT = NEAREST_BLOCK(Y, M, QUERIES, K, OWN, P) takes the references
%   Y(:, 1:M) and the queries Y(:, QUERIES) (a range of columns after them)
%   and gives OUT = {[ROWS; D], CLOCK}: the K x B rows (positions among the
%   references) of the K nearest references of each query and, below them,
%   their K x B squared distances, ascending (Inf with row 0 where fewer than
%   K references are left), by PAIR_SQNORMS and K_LOWEST. OWN, one element per
%   query, leaves query b out of its own neighbours where it is reference
%   OWN(b) (0: it is not one). P is the pair matrix of the block, from
%   PAIR_PATTERN(M, B, 'second'), the same for every block of its shape.

b = numel(queries);
[clock, D] = kernel_clock(kernel_clock(), 'pair_sqnorms', [Y(:, 1:m), Y(:, queries)], P);
D = reshape(D, m, b);
left_out = find(own);
D(own(left_out) + (left_out - 1) * m) = Inf;
[clock, values, rows] = kernel_clock(clock, 'k_lowest', D, k);
out = {[rows; values], clock};
end
