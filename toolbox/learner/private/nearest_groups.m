function [found, clock] = nearest_groups(maps, X, columns, more, m, own, k, opts)
%NEAREST_GROUPS The K nearest references of each query, in several groups, in one search.
%   [FOUND, CLOCK] = NEAREST_GROUPS(MAPS, X, COLUMNS, MORE, M, OWN, K, OPTS)
%   searches each group g of points Y{g} = MAPPED_POINTS(MAPS, X, COLUMNS,
%   MORE){g}: its first M(g) points are the references, the others its
%   queries, and OWN{g} says which references each query leaves out
%   (NEAREST_BLOCK). FOUND{g} is the 2K x (queries) matrix of the rows of each
%   query's K nearest references, nearest first, above their squared
%   distances. The blocks of many groups go to RUN_BLOCKS together (servers
%   make the mapped points and their filters themselves); OPTS.block_pairs
%   bounds the pairs of a block; CLOCK holds the kernels' times. Mapped
%   points that reach the square root of realmax raise OPTS.caller:scale.

groups = numel(columns);
found = cell(1, groups);
clock = kernel_clock();
% As many groups a search as their mapped points take at most 256 MB (one at least): each
% server makes the points and filters of all groups of the search.
rows = size(maps, 1);
if isscalar(maps)
  rows = size(X, 1);
end
sizes = (cellfun(@numel, columns) + size(more, 2)) * 8 * rows;
last = 0;
while last < groups
  first = last + 1;
  fits = find(cumsum(sizes(first:end)) <= 2^28, 1, 'last');
  last = first - 1 + max([1, fits]);
  [found(first:last), search_clock] = search(maps, X, columns, more, m, own, k, opts, ...
                                             first:last);
  clock = kernel_clock(clock, search_clock);
end
end

function [found, clock] = search(maps, X, columns, more, m, own, k, opts, chosen)
% The search of the groups CHOSEN (NEAREST_GROUPS), in one call of RUN_BLOCKS.
if size(maps, 3) > 1
  maps = maps(:, :, chosen);
end
columns = columns(chosen);
m = m(chosen);
own = own(chosen);
groups = numel(chosen);
Y = mapped_points(maps, X, columns, more);
chunks = zeros(1, groups);
widths = zeros(1, groups);
group = cell(1, groups);
first = cell(1, groups);
last = cell(1, groups);
for g = 1:groups
  if ~(max(abs(Y{g}(:))) <= sqrt(realmax / (4 * size(Y{g}, 1))))
    error([opts.caller ':scale'], ['%s: the mapped points reach %g, where their squared ', ...
                                   'distances overflow; scale X or MAP down'], opts.caller, ...
          max(abs(Y{g}(:))));
  end
  [first{g}, last{g}, chunks(g)] = query_blocks(m(g), size(Y{g}, 2) - m(g), opts.block_pairs);
  widths(g) = last{g}(1) - first{g}(1) + 1;
  group{g} = repmat(g, 1, numel(first{g}));
end
filter = nearest_filters(Y, m, chunks, widths);
group = [group{:}];
first = [first{:}];
last = [last{:}];
% Servers that hold X (and MORE) make Y and the filters themselves (RUN_BLOCKS). Their Y is
% checked where a map multiplies (a BLAS of their own); the filters need not be the same bits:
% any filter that keeps every point its bound says gives the blocks the same results.
made = struct('name', {'Y', 'filter'}, 'make', {'mapped_points', 'nearest_filters'}, ...
              'inputs', {{maps, X, columns, more}, {Y, m, chunks, widths}}, ...
              'checked', {~isequal(maps, 1), false});
[outs, clock] = run_blocks(@(j) nearest_block(Y{group(j)}, filter{group(j)}, m(group(j)), ...
                                              first(j):last(j), k, ...
                                              own{group(j)}(:, first(j):last(j))), ...
                           numel(group), opts, '', '', made);
found = cell(1, groups);
for g = 1:groups
  found{g} = [zeros(2 * k, 0), outs{group == g}];
end
end
