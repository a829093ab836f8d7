function [maps, classes] = class_metrics(X, labels, shrink, pooled)
%CLASS_METRICS One metric per class, from its own and the pooled covariance.
%
%   [MAPS, CLASSES] = CLASS_METRICS(X, LABELS, SHRINK, POOLED) gives, for the
%   d x n data matrix X (one point per column) and its n labels, a d x d x C
%   stack of maps, MAPS(:, :, c) that of class CLASSES(c) (the classes in
%   sorted order), for KNN_ACCURACY and KNN_PREDICT: a distance to a training
%   point is measured by the map of its class. The map of class c is that of
%   the inverse of (1 - POOLED) * S_c + POOLED * S, with S_c the covariance
%   of the points of class c about their mean and S the within-class
%   covariance of all points, each eigenvalue raised by SHRINK (> 0) times
%   their mean; MAPS(:, :, c)' * MAPS(:, :, c) is the metric. POOLED (0 to 1)
%   = 1 gives every class the metric LEARN_METRIC starts from with its option
%   within = SHRINK. docs/learner.md says how the maps are measured.
%
%   Example:
%      maps = class_metrics(X, labels, 0.03, 0.5);
%      accuracy = knn_accuracy(maps, X, labels, X_test, labels_test);
%
%   See also KNN_ACCURACY, LEARN_METRIC.

narginchk(4, 4);
X = checked_points('class_metrics', X, 'X');
[class_of, classes] = label_classes('class_metrics', labels, X, 'LABELS', 'X');
if ~(isscalar(shrink) && isnumeric(shrink) && isreal(shrink) && shrink > 0 && isfinite(shrink))
  error('class_metrics:shrink', 'class_metrics: SHRINK must be a positive finite number');
end
if ~(isscalar(pooled) && isnumeric(pooled) && isreal(pooled) && pooled >= 0 && pooled <= 1)
  error('class_metrics:pooled', 'class_metrics: POOLED must be a number from 0 to 1');
end
if numel(classes) < 2
  error('class_metrics:oneClass', 'class_metrics: LABELS hold one class; a metric needs two');
end
maps = covariance_maps(X, class_of, double(shrink), double(pooled));
maps = repmat(maps, 1, 1, numel(classes) / size(maps, 3));
end
