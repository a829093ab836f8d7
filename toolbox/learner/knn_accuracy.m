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
%   See also LEARN_METRIC, BLOCK_CELLFUN.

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
n_train = size(X_train, 2);
self = ~isempty(opts.leave_out);
if self
  % The queries are training points, each left out of its own neighbours.
  queries = reshape(opts.leave_out, 1, []);
  labels_test = labels_train(queries);
  Y = map * X_train;
  k = min(k, n_train - 1);
else
  queries = n_train + (1:size(X_test, 2));
  Y = map * [X_train, X_test];
end
n_test = numel(queries);
b = max(1, floor(opts.block_pairs / n_train));
first = 1:b:n_test;
last = min(first + b - 1, n_test);
[blocks, block_seconds] = block_cellfun(@(j) learner_block('nearest', Y, 1:n_train, ...
                                                          queries(first(j):last(j)), k, self), ...
                                       numel(first), opts.workers);
learner_block('clear');
rows = reshape([zeros(min(k, n_train), 0), blocks{:}], [], n_test);
classes = unique(labels_train(:))';
[~, class_of] = ismember(labels_train(rows), classes);
class_of = reshape(class_of, size(rows));
% One vote per neighbour, the nearer a little heavier so that ties go to the nearest.
weights = repmat(1 + (size(rows, 1):-1:1)' * 1e-3, 1, n_test);
bins = class_of + (0:n_test - 1) * numel(classes);
started = tic;
votes = reshape(bin_totals(weights(:), bins(:), numel(classes) * n_test), numel(classes), n_test);
block_seconds(end + 1:2) = 0;
blocks_made = numel(first);
seconds = struct('pair_sqnorms', struct('seconds', block_seconds(1), 'calls', blocks_made), ...
                 'k_lowest', struct('seconds', block_seconds(2), 'calls', blocks_made), ...
                 'bin_totals', struct('seconds', toc(started), 'calls', 1));
[~, winner] = max(votes, [], 1);
predicted = classes(winner);
accuracy = mean(predicted == labels_test(:)');
end
