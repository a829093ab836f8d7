function out = nearest_block(Y, filter, m, queries, k, own)
%NEAREST_BLOCK One block of a nearest-neighbour search: the K nearest references of queries.
%   OUT = NEAREST_BLOCK(Y, FILTER, M, QUERIES, K, OWN) takes the references
%   Y(:, 1:M) and the queries Y(:, M + QUERIES) and gives OUT = {[ROWS; D],
%   CLOCK}: the K x B rows (positions among the references) of the K nearest
%   references of each query and, below them, their K x B squared distances
%   from PAIR_SQNORMS, as K_LOWEST orders them on the distances of all the
%   references (Inf with row 0 where fewer than K references are left).
%   OWN, a row per reference left out (a column per query), leaves query b
%   out of its own neighbours where it is reference OWN(1, b), and every
%   reference OWN(:, b) with it (0: none). FILTER is that of
%   NEAREST_FILTER(Y, M, CHUNK).
%
%   The references go FILTER.chunk at a time. Each chunk scores them: by a
%   product in single precision, within FILTER.slack / 2 of the kernel's
%   distance (SINGLE_POINTS), or, without a filter, by the kernel itself
%   (margin 0). A reference is kept where its score is within twice that of
%   the K-th lowest of its chunk; the kept ones within it of the K-th lowest
%   of all that were kept hold every reference the kernel puts at or below
%   the query's K-th nearest. The kernel then measures those alone, and
%   K_LOWEST on them in row order gives the same rows and values as on all
%   the references: a value above the K-th it keeps in the end never
%   decides where the others go.

queries = reshape(queries, 1, []);
b = numel(queries);
own = reshape(own, [], b);
filtered = ~isempty(filter.A);
if ~isempty(filter.pattern)
  % One chunk of the kernel's own distances: K_LOWEST on them is the answer. The references
  % and the block's queries side by side (a copy much faster than a gather of the same pairs).
  [clock, D] = kernel_clock(kernel_clock(), 'pair_sqnorms', [Y(:, 1:m), Y(:, m + queries)], ...
                            filter.pattern(:, 1:m * b));
  D = left_out(reshape(D, m, b), own, 1);
  [clock, values, rows] = kernel_clock(clock, 'k_lowest', D, k);
  out = {[rows; values], clock};
  return
end
margin = 0;
if filtered
  margin = 2 * filter.slack;
  Q = [filter.Q(:, queries); ones(1, b, 'single')];
end
clock = kernel_clock();
kept = cell(3, 0);
for first = 1:filter.chunk:m
  r = first:min(first + filter.chunk - 1, m);
  if filtered
    % s~ - |x_q|^2: the order of the rounded distances of each query.
    S = double(filter.A(:, r)' * Q);
  else
    P = [repmat(r, 1, b); reshape(repmat(m + queries, numel(r), 1), 1, [])];
    [clock, S] = kernel_clock(clock, 'pair_sqnorms', Y, P);
    S = reshape(S, numel(r), b);
  end
  S = left_out(S, own, first);
  [clock, lowest] = kernel_clock(clock, 'k_lowest', S, k);
  keep = S <= lowest(end, :) + margin;
  if any(lowest(end, :) == Inf)
    % Fewer than K references left in the chunk: all but the left out (and any at Inf).
    keep = keep & S < Inf;
  end
  [i, q] = find(keep);
  kept(:, end + 1) = {reshape(S(keep), [], 1); reshape(r(i), [], 1); q(:)};
end
score = vertcat(kept{1, :});
rows_kept = vertcat(kept{2, :});
q = vertcat(kept{3, :});
% By query, then by reference; the K-th lowest score of each query among them.
[~, order] = sort(q * (m + 1) + rows_kept);
score = score(order);
rows_kept = rows_kept(order);
q = q(order);
[clock, lowest] = lowest_of(clock, score, q, b, k);
within = score <= lowest(end, q)' + margin;
rows_kept = rows_kept(within);
q = q(within);
[clock, D] = kernel_clock(clock, 'pair_sqnorms', Y, [rows_kept, m + reshape(queries(q), [], 1)]');
[clock, values, places] = lowest_of(clock, D, q, b, k);
rows = zeros(k, b);
taken = places > 0;
rows(taken) = rows_kept(places(taken));
out = {[rows; values], clock};
end

function S = left_out(S, own, first)
% S, whose rows are the references FIRST, FIRST + 1, ..., with Inf where a query's column
% meets a reference OWN leaves out of it.
inside = own >= first & own < first + size(S, 1);
[~, q] = find(inside);
S(reshape(own(inside), [], 1) - first + 1 + (q(:) - 1) * size(S, 1)) = Inf;
end

function [clock, values, places] = lowest_of(clock, values, q, b, k)
% K_LOWEST of the values of each query 1..B (Q ascending, each query's in the order given),
% with the places of the values chosen in VALUES (0: none).
counts = accumarray(q, 1, [b, 1]);
slots = max([counts; k]);
starts = cumsum([0; counts(1:end - 1)]);
place = (1:numel(q))' - starts(q) + (q - 1) * slots;
laid = Inf(slots, b);
laid(place) = values;
at = zeros(slots, b);
at(place) = 1:numel(q);
[clock, values, places] = kernel_clock(clock, 'k_lowest', laid, k);
taken = places > 0;
columns = repmat(0:b - 1, k, 1);
places(taken) = at(places(taken) + columns(taken) * slots);
end
