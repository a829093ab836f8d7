function [predicted, neighbours, seconds] = knn_predict(map, X_train, labels_train, X_test, k, ...
                                                       varargin)
%KNN_PREDICT Labels by the k nearest neighbors (neighbours) under a map.
%
%   PREDICTED = KNN_PREDICT(MAP, X_TRAIN, LABELS_TRAIN, X_TEST, K) gives each
%   column of X_TEST the label most common among its K nearest columns of
%   X_TRAIN (K = 3 when left out or []), with distances ||MAP * (x - y)||^2:
%   a row of labels of the kind of LABELS_TRAIN (a cell row for a cellstr,
%   a char array with a label per row for a char array). MAP, the labels and
%   the options are those of KNN_ACCURACY.
%
%   [PREDICTED, NEIGHBOURS, SECONDS] = KNN_PREDICT(...) also gives the K x m
%   positions in X_TRAIN of the K nearest of each test point, nearest first,
%   and the time spent in each kernel.
%
%   Example:
%      [M, info] = learn_metric(X, labels);
%      predicted = knn_predict(info.map, X, labels, X_new);
%
%   See also KNN_ACCURACY, LEARN_METRIC, CLASS_METRICS.

narginchk(4, Inf);
if nargin < 5
  k = [];
end
[predicted, ~, seconds, neighbours] = knn_run('knn_predict', map, X_train, labels_train, ...
                                              X_test, [], [{k}, varargin]);
end
