function [accuracy, predicted, seconds] = knn_accuracy(map, X_train, labels_train, X_test, ...
                                                       labels_test, k, varargin)
%KNN_ACCURACY Accuracy of k-nearest-neighbor (neighbour) classification.
%
%   ACCURACY = KNN_ACCURACY(MAP, X_TRAIN, LABELS_TRAIN, X_TEST, LABELS_TEST, K)
%   gives each column of X_TEST the class most common among its K nearest
%   columns of X_TRAIN (points are columns; K = 3 when left out or []), with
%   distances ||MAP * (x - y)||^2, and returns the fraction of test points
%   given their label LABELS_TEST (NaN for LABELS_TEST = []). MAP = eye(d)
%   is the Euclidean metric; INFO.map of LEARN_METRIC its learned one; a
%   d' x d MAP a projection; a d x d x C stack of maps (CLASS_METRICS) one map
%   per class of LABELS_TRAIN in sorted order, each distance measured by
%   that of the training point's class. A tie between classes goes to the
%   class of the nearest of the tied neighbours.
%
%   Labels are numbers, logicals, a char array (a label per row) or a cellstr.
%
%   [ACCURACY, PREDICTED, SECONDS] = KNN_ACCURACY(...) also gives the
%   predicted labels (KNN_PREDICT) and the time spent in each kernel
%   (a struct of seconds and calls).
%
%   KNN_ACCURACY(..., NAME, VALUE, ...) or (..., OPTIONS) sets options:
%      block_pairs  2^20  test-to-training pairs per block (the result does
%                         not depend on it)
%      workers      1     local worker processes for the blocks (Octave's
%                         parallel package); the result is the same
%      cluster      []    servers for the blocks (pconnect; docs/cluster.md);
%                         the same result
%      leave_out    []    positions P in X_TRAIN: the test points are then
%                         X_TRAIN(:, P), each classified by its K nearest
%                         among the other training points (X_TEST and
%                         LABELS_TEST are not used and may be [])
%
%   Example:
%      accuracy = knn_accuracy(info.map, X, labels, X_test, labels_test);
%
%   See also KNN_PREDICT, LEARN_METRIC, CLASS_METRICS.

narginchk(4, Inf);
if nargin < 5
  labels_test = [];
end
if nargin < 6
  k = [];
end
[predicted, accuracy, seconds] = knn_run('knn_accuracy', map, X_train, labels_train, X_test, ...
                                         labels_test, [{k}, varargin]);
end
