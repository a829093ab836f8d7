function [winner, clock, rows] = nearest_classes(maps, X_train, class_of, C, X_test, k, ...
                                                 leave_out, opts)
%NEAREST_CLASSES The k-nearest-neighbour vote of each query, under one map or one per class.
%   [WINNER, CLOCK] = NEAREST_CLASSES(MAPS, X_TRAIN, CLASS_OF, C, X_TEST, K,
%   LEAVE_OUT, OPTS) gives each query the position in 1..C of the class most
%   common among its K nearest training points (a tie to the class of the
%   nearest of the tied), with distances ||MAP * (x - y)||^2, MAP = MAPS or,
%   for a stack of C maps, that of the training point's class. The queries
%   are the columns of X_TEST, or with LEAVE_OUT the training points of those
%   positions, each left out of its own neighbours, and with it every point
%   of its group where OPTS.together gives the n_train points' groups (an
%   image and its shifted copies, say; [] for none). OPTS.block_pairs bounds
%   the pairs of a block, OPTS.workers spreads the blocks (RUN_BLOCKS);
%   CLOCK holds the kernels' times, ROWS the K x m nearest training points
%   of each query, nearest first. The inputs are checked by the caller.

n_train = size(X_train, 2);
groups = size(maps, 3);
if groups > 1
  group_of = class_of;
else
  group_of = ones(1, n_train);
end
self = ~isempty(leave_out);
if self
  queries = reshape(leave_out, 1, []);
else
  queries = n_train + (1:size(X_test, 2));
end
n_test = numel(queries);
clock = kernel_clock();
winner = zeros(1, n_test);
rows = zeros(k, n_test);
if n_test == 0
  return
end
% Each query's group as the columns of its points, below them 0 (no group: the query alone).
kin = queries;
if self && ~isempty(opts.together)
  [sorted, order] = sort(opts.together);
  counts = accumarray(sorted(:), 1);
  starts = cumsum([0; counts(1:end - 1)]);
  members = zeros(max(counts), numel(counts));
  members((1:n_train)' - starts(sorted(:)) + (sorted(:) - 1) * max(counts)) = order;
  kin = members(:, opts.together(queries));
  % The query first, then the others of its group.
  kin = [queries; reshape(kin(kin ~= queries), [], n_test)];
end
% The K nearest of each group under its map, with their distances, then the K nearest of all.
% Each group holds its references, then the queries, under the group's map (no other point is
% met); each query is left out of its group's references where it is one, as its position
% there. The groups are searched together (NEAREST_GROUPS).
columns = cell(1, groups);
own = cell(1, groups);
counts = zeros(1, groups);
for g = 1:groups
  references = find(group_of == g);
  counts(g) = numel(references);
  own{g} = zeros(1, n_test);
  columns{g} = references;
  if self
    position = zeros(1, n_train + 1);
    position(references + 1) = 1:numel(references);
    own{g} = reshape(position(kin + 1), size(kin));
    columns{g} = [references, queries];
  end
end
more = [];
if ~self
  more = X_test;
end
[found, clock] = nearest_groups(maps, X_train, columns, more, counts, own, k, opts);
rows = zeros(k * groups, n_test);
distances = zeros(k * groups, n_test);
for g = 1:groups
  % The rows of the group's references to columns of X_train (row 0: none left).
  positions = [0, columns{g}(1:counts(g))];
  rows((g - 1) * k + (1:k), :) = reshape(positions(found{g}(1:k, :) + 1), k, n_test);
  % Where fewer than K references are left, the missing neighbours sort after every other.
  near = found{g}(k + 1:end, :);
  near(found{g}(1:k, :) == 0) = NaN;
  distances((g - 1) * k + (1:k), :) = near;
end
% The K smallest of each query's candidates, equal ones in group order (sort is stable; one
% group's are in order already).
[~, order] = sort(distances, 1);
order = order(1:min(k, end), :);
rows = rows(order + (0:n_test - 1) * (k * groups));
near_class = reshape(class_of(rows), size(rows));
% One vote per neighbour, the nearer a little heavier so that ties go to the nearest.
weights = repmat(1 + (size(rows, 1):-1:1)' * 1e-3, 1, n_test);
bins = near_class + (0:n_test - 1) * C;
[clock, votes] = kernel_clock(clock, 'bin_totals', weights(:), bins(:), C * n_test);
[~, winner] = max(reshape(votes, C, n_test), [], 1);
end
