function [accuracy, predicted, seconds] = knn_accuracy(map, X_train, labels_train, X_test, ...
                                                       labels_test, k, options)
%KNN_ACCURACY Accuracy of k-nearest-neighbour classification under a linear map.
%   [ACCURACY, PREDICTED] = KNN_ACCURACY(MAP, X_TRAIN, LABELS_TRAIN, X_TEST,
%   LABELS_TEST, K) gives each column of X_TEST the class most common among
%   its K nearest columns of X_TRAIN, with distances measured after the map:
%   ||MAP * (x - y)||^2, so MAP = eye(d) is the Euclidean metric and the map
%   of LEARN_METRIC its learned metric. A tie between classes goes to the
%   class of the nearest of the tied neighbours. ACCURACY is the fraction of
%   test points given their own class.
%
%   MAP may also be a stack of maps, one per class, MAP(:, :, c) that of the
%   c-th class of LABELS_TRAIN in sorted order (CLASS_METRICS): a distance to
%   a training point is then measured by the map of that point's class, and
%   the K nearest are those of the K smallest such distances (the nearest K
%   of each class, merged; equal distances in class order).
%
%   The test points go through blocks: the distances of a block of test
%   points to every training point come from one call of pair_sqnorms, the
%   K nearest of each from k_lowest, so that at most OPTIONS.block_pairs
%   test-to-training distances are held at once (10,000 test points against
%   60,000 training points make 6e8). The class votes of all test points
%   come from one call of bin_totals. The result does not depend on the
%   block size. SECONDS holds the time spent in each of the three kernels
%   and their calls, as LEARN_METRIC's INFO.kernel_seconds (with workers, the
%   time of the blocks summed over them).
%
%   [...] = KNN_ACCURACY(..., OPTIONS) takes a struct whose fields replace
%   the defaults:
%      block_pairs   2^20   test-to-training pairs per block
%      workers       1      local worker processes for the blocks (see
%                           BLOCK_CELLFUN); the result is the same as with one
%      leave_out     []     positions P in X_TRAIN: the test points are then
%                           the training points X_TRAIN(:, P) themselves,
%                           each classified by its K nearest among the other
%                           training points (a leave-one-out accuracy);
%                           X_TEST and LABELS_TEST are not used and may be []
%
%   See also LEARN_METRIC, CLASS_METRICS, BLOCK_CELLFUN.

opts = struct('block_pairs', 2^20, 'workers', 1, 'leave_out', []);
if nargin >= 7
  names = fieldnames(options);
  for f = 1:numel(names)
    if ~isfield(opts, names{f})
      error('knn_accuracy:unknownOption', 'knn_accuracy: unknown option %s', names{f});
    end
    opts.(names{f}) = options.(names{f});
  end
end
% The training points in groups, each measured by its own map: all of them by MAP, or each
% class by its map of the stack.
classes = unique(labels_train(:))';
groups = size(map, 3);
if groups > 1
  if groups ~= numel(classes)
    error('knn_accuracy:mapClasses', ...
          'knn_accuracy: %d maps for %d classes of training points', groups, numel(classes));
  end
  [~, group_of] = ismember(labels_train(:)', classes);
else
  group_of = ones(1, size(X_train, 2));
end
n_train = size(X_train, 2);
self = ~isempty(opts.leave_out);
if self
  % The queries are training points, each left out of its own neighbours.
  queries = reshape(opts.leave_out, 1, []);
  labels_test = labels_train(queries);
  k = min(k, n_train - 1);
else
  queries = n_train + (1:size(X_test, 2));
end
n_test = numel(queries);
% The K nearest of each group under its map, with their distances, then the K nearest of all.
rows = zeros(k * groups, n_test);
distances = zeros(k * groups, n_test);
block_seconds = [0 0];
blocks_made = 0;
for g = 1:groups
  references = find(group_of == g);
  % Each query left out of its group's references where it is one, as its position there.
  own = zeros(1, n_test);
  if self
    position = zeros(1, n_train);
    position(references) = 1:numel(references);
    own = position(queries);
    Y = map(:, :, g) * X_train;
  else
    Y = map(:, :, g) * [X_train, X_test];
  end
  % The group's references, then the queries, gathered once: each block takes its columns as
  % ranges (a copy much faster than a gather of the same columns).
  m = numel(references);
  Y = [Y(:, references), Y(:, queries)];
  b = max(1, floor(opts.block_pairs / m));
  first = 1:b:n_test;
  last = min(first + b - 1, n_test);
  [blocks, seconds_g] = block_cellfun(@(j) learner_block('nearest', Y, 1:m, ...
                                                         m + (first(j):last(j)), k, ...
                                                         own(first(j):last(j)), true), ...
                                      numel(first), opts.workers);
  learner_block('clear');
  seconds_g(end + 1:2) = 0;
  block_seconds = block_seconds + seconds_g;
  blocks_made = blocks_made + numel(first);
  % Each block's rows above its distances; the rows of the group's references to columns of
  % X_train (row 0: none left).
  found = reshape([zeros(2 * k, 0), blocks{:}], 2 * k, n_test);
  positions = [0, references];
  rows((g - 1) * k + (1:k), :) = reshape(positions(found(1:k, :) + 1), k, n_test);
  distances((g - 1) * k + (1:k), :) = found(k + 1:end, :);
end
% The K smallest of each query's candidates, equal ones in group order (sort is stable; one
% group's are in order already).
[~, order] = sort(distances, 1);
order = order(1:min(k, end), :);
rows = rows(order + (0:n_test - 1) * (k * groups));
[~, class_of] = ismember(labels_train(rows), classes);
class_of = reshape(class_of, size(rows));
% One vote per neighbour, the nearer a little heavier so that ties go to the nearest.
weights = repmat(1 + (size(rows, 1):-1:1)' * 1e-3, 1, n_test);
bins = class_of + (0:n_test - 1) * numel(classes);
started = tic;
votes = reshape(bin_totals(weights(:), bins(:), numel(classes) * n_test), numel(classes), n_test);
seconds = struct('pair_sqnorms', struct('seconds', block_seconds(1), 'calls', blocks_made), ...
                 'k_lowest', struct('seconds', block_seconds(2), 'calls', blocks_made), ...
                 'bin_totals', struct('seconds', toc(started), 'calls', 1));
[~, winner] = max(votes, [], 1);
predicted = classes(winner);
accuracy = mean(predicted == labels_test(:)');
end
