function [maps, classes] = class_metrics(X, labels, shrink, pooled)
%CLASS_METRICS One Mahalanobis metric per class, from its within-class covariance.
%   [MAPS, CLASSES] = CLASS_METRICS(X, LABELS, SHRINK, POOLED) gives, for the
%   d x n data matrix X (one point per column) and its n class labels, a
%   d x d x C stack of maps, MAPS(:, :, c) that of class CLASSES(c) (the
%   classes in sorted order), for KNN_ACCURACY: a distance to a training
%   point is measured by the map of its class. The map of class c is that
%   of the inverse of
%
%      (1 - POOLED) * S_c + POOLED * S,
%
%   with S_c the covariance of the points of class c about their mean and
%   S the within-class covariance of all points (each point about the mean
%   of its class), each eigenvalue raised by SHRINK times their mean: rows
%   by decreasing eigenvalue of the metric, MAPS(:, :, c)' * MAPS(:, :, c)
%   the metric. POOLED = 1 gives every class the metric LEARN_METRIC starts
%   from with OPTIONS.within = SHRINK.
%
%   Where the classes differ in how they spread, each class's own metric
%   reaches further: on all 60,000 Fashion-MNIST images (50 principal
%   components, 3 nearest neighbours) SHRINK 0.03 and POOLED 0.5 gain 1.72
%   points over the Euclidean metric, the single metric LEARN_METRIC learns
%   1.13 (FASHION_DEMO). The metrics are estimated, not refined by passes.
%
%   Example:
%      maps = class_metrics(X, labels, 0.03, 0.5);
%      accuracy = knn_accuracy(maps, X, labels, X_test, labels_test, 3);
%
%   See also KNN_ACCURACY, LEARN_METRIC, FASHION_DEMO.

if ~(isscalar(shrink) && isreal(shrink) && shrink > 0 && isfinite(shrink))
  error('class_metrics:shrink', 'class_metrics: SHRINK must be a positive finite number');
end
if ~(isscalar(pooled) && isreal(pooled) && pooled >= 0 && pooled <= 1)
  error('class_metrics:pooled', 'class_metrics: POOLED must be a number from 0 to 1');
end
labels = labels(:)';
[d, n] = size(X);
if numel(labels) ~= n
  error('class_metrics:labels', 'class_metrics: one label per column of X');
end
[classes, ~, class_of] = unique(labels);
class_of = class_of(:)';
C = numel(classes);
S = zeros(d, d, C);
for c = 1:C
  members = X(:, class_of == c);
  members = members - mean(members, 2);
  S(:, :, c) = members * members';
end
within = sum(S, 3) / n;
maps = zeros(d, d, C);
for c = 1:C
  blend = (1 - pooled) * S(:, :, c) / nnz(class_of == c) + pooled * within;
  [V, E] = eig((blend + blend') / 2);
  [e, order] = sort(diag(E), 'ascend');
  raised = e + shrink * mean(e);
  if ~all(raised > 0)
    error('class_metrics:singular', ...
          'class_metrics: the covariance of class %d of %d is zero; raise POOLED', c, C);
  end
  maps(:, :, c) = (1 ./ sqrt(raised)) .* V(:, order)';
end
end
