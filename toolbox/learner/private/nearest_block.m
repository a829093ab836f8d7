function out = nearest_block(Y, filter, m, queries, k, own)
%NEAREST_BLOCK One block of a nearest-neighbour search: the K nearest references of queries.
%   OUT = NEAREST_BLOCK(Y, FILTER, M, QUERIES, K, OWN) takes the references
%   Y(:, 1:M) and the queries Y(:, M + QUERIES) and gives OUT = {[ROWS; D],
%   CLOCK}: the K x B rows (positions among the references) of the K nearest
%   references of each query and, below them, their K x B squared distances
%   from PAIR_SQNORMS, as K_LOWEST orders them on the distances of all the
%   references (Inf with row 0 where fewer than K references are left).
%   OWN, one element per query, leaves query b out of its own neighbours
%   where it is reference OWN(b) (0: it is not one). FILTER is that of
%   NEAREST_FILTER (Y, M), or [] for none.
%
%   The kernel runs on a few references a query only: a product in single
%   precision gives each distance within FILTER.slack / 2 of the kernel's
%   (SINGLE_POINTS), so the references it puts within twice that of the
%   query's K-th nearest hold every reference the kernel puts at or below
%   its K-th nearest. K_LOWEST on those alone, in row order, gives the same
%   rows and values as on all the references: a value above the K-th it
%   keeps in the end never decides where the others go.

queries = reshape(queries, 1, []);
own = reshape(own, 1, []);
b = numel(queries);
left_out = find(own);
if isempty(filter)
  P = [repmat(1:m, 1, b); reshape(repmat(m + queries, m, 1), 1, [])];
  [clock, D] = kernel_clock(kernel_clock(), 'pair_sqnorms', Y, P);
  D = reshape(D, m, b);
  D(own(left_out) + (left_out - 1) * m) = Inf;
  [clock, values, rows] = kernel_clock(clock, 'k_lowest', D, k);
  out = {[rows; values], clock};
  return
end
% -K = s~ - |x_q|^2 for reference r in row r and query q in column q: the order of the
% rounded distances of each query.
K = -double(filter.A' * [filter.Q(:, queries); ones(1, b, 'single')]);
K(own(left_out) + (left_out - 1) * m) = Inf;
[clock, values] = kernel_clock(kernel_clock(), 'k_lowest', K, k);
keep = K <= values(end, :) + 2 * filter.slack;
keep(own(left_out) + (left_out - 1) * m) = false;
K = [];
[r, q] = find(keep);
r = r(:);
q = q(:);
keep = [];
[clock, D] = kernel_clock(clock, 'pair_sqnorms', Y, [r, m + reshape(queries(q), [], 1)]');
% Each query's survivors in row order, then Inf, for K_LOWEST.
counts = accumarray(q, 1, [b, 1]);
slots = max([counts; k]);
starts = cumsum([0; counts(1:end - 1)]);
place = (1:numel(q))' - starts(q) + (q - 1) * slots;
survived = Inf(slots, b);
survived(place) = D;
found = zeros(slots, b);
found(place) = r;
[clock, values, rows] = kernel_clock(clock, 'k_lowest', survived, k);
taken = rows > 0;
columns = repmat(0:b - 1, k, 1);
rows(taken) = found(rows(taken) + columns(taken) * slots);
out = {[rows; values], clock};
end
