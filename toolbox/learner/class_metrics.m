function [maps, classes, info] = class_metrics(X, labels, varargin)
%CLASS_METRICS One metric per class, from its own and the pooled covariance.
%
%   [MAPS, CLASSES] = CLASS_METRICS(X, LABELS) gives, for the d x n data
%   matrix X (one point per column) and its n labels, a d x d x C stack of
%   maps, MAPS(:, :, c) that of class CLASSES(c) (the classes in sorted
%   order), for KNN_ACCURACY and KNN_PREDICT: a distance to a training point
%   is measured by the map of its class. The map of class c is that of the
%   inverse of (1 - POOLED) * S_c + POOLED * S, with S_c the covariance of
%   class c about its mean and S the within-class covariance of all points,
%   each eigenvalue raised by SHRINK times their mean. SHRINK and POOLED are
%   chosen by the data: the pair under which the leave-one-out k-NN accuracy
%   of training points is highest, the maps it is measured under estimated
%   without those points (docs/learner.md).
%
%   CLASS_METRICS(X, LABELS, SHRINK, POOLED) takes SHRINK (> 0) and POOLED
%   (0 to 1) as given; POOLED = 1 gives every class the metric LEARN_METRIC
%   starts from with its option within = SHRINK. Options, as name-value pairs
%   or a struct after X and LABELS (or after SHRINK and POOLED):
%      shrink      [0.01 0.03 0.1 0.3 1]  the candidates for SHRINK
%      pooled      [0.3 0.5 0.7 1]        the candidates for POOLED
%      validation  2000   the points measured (evenly spaced in X's order;
%                         all, in three folds, where that is n / 3 or more)
%      k           3      their classifier's neighbours
%      groups      []     one per point: points measured leave their group
%                         out, of their neighbours and of the maps' estimate
%                         (an image and its shifted copies, say)
%      block_pairs, workers, cluster      as for KNN_ACCURACY
%   INFO holds shrink and pooled as chosen, the accuracy of each pair
%   (candidates: one row of shrink, pooled and accuracy each) and the time
%   spent in each kernel (kernel_seconds).
%
%   Example:
%      maps = class_metrics(X, labels);
%      accuracy = knn_accuracy(maps, X, labels, X_test, labels_test);
%
%   See also KNN_ACCURACY, LEARN_METRIC.

narginchk(2, Inf);
args = varargin;
names = {'shrink', 'pooled', 'validation', 'k', 'groups', 'block_pairs', 'workers', 'cluster'};
positional = numel(args) >= 2 && ~isstruct(args{1}) && ...
             ~(ischar(args{1}) && (any(strcmpi(args{1}, names)) || numel(args) > 2));
if positional
  [shrink, pooled] = args{1:2};
  if ~(isscalar(shrink) && isnumeric(shrink) && isreal(shrink) && shrink > 0 && isfinite(shrink))
    error('class_metrics:shrink', 'class_metrics: SHRINK must be a positive finite number');
  end
  if ~(isscalar(pooled) && isnumeric(pooled) && isreal(pooled) && pooled >= 0 && pooled <= 1)
    error('class_metrics:pooled', 'class_metrics: POOLED must be a number from 0 to 1');
  end
  args = [{'shrink', shrink, 'pooled', pooled}, args(3:end)];
end
opts = learner_options('class_metrics', ...
                       {'shrink', [0.01 0.03 0.1 0.3 1], 'any'; 'pooled', [0.3 0.5 0.7 1], 'any';
                        'validation', 2000, 'count'; 'k', 3, 'count'; 'groups', [], 'any';
                        'block_pairs', 2^20, 'count'; 'workers', 1, 'count';
                        'cluster', [], 'any'}, args);
if ~(isnumeric(opts.shrink) && isreal(opts.shrink) && ~isempty(opts.shrink) && ...
     all(opts.shrink(:) > 0 & isfinite(opts.shrink(:))))
  error('class_metrics:shrink', 'class_metrics: SHRINK must be positive finite numbers');
end
if ~(isnumeric(opts.pooled) && isreal(opts.pooled) && ~isempty(opts.pooled) && ...
     all(opts.pooled(:) >= 0 & opts.pooled(:) <= 1))
  error('class_metrics:pooled', 'class_metrics: POOLED must be numbers from 0 to 1');
end
X = checked_points('class_metrics', X, 'X');
[class_of, classes] = label_classes('class_metrics', labels, X, 'LABELS', 'X');
opts.groups = group_ids('class_metrics', opts.groups, numel(class_of));
C = numel(classes);
if C < 2
  error('class_metrics:oneClass', 'class_metrics: LABELS hold one class; a metric needs two');
end
[shrink, pooled] = ndgrid(double(opts.shrink(:)), double(opts.pooled(:)));
candidates = [shrink(:), pooled(:)];
accuracy = NaN(size(candidates, 1), 1);
clock = kernel_clock();
if size(candidates, 1) > 1
  [accuracy, clock] = choice(X, class_of, C, candidates, opts);
end
if all(accuracy == -Inf)
  error('class_metrics:singular', ['class_metrics: every candidate leaves a class''s ', ...
                                   'covariance zero; raise POOLED or SHRINK']);
end
[~, best] = max(accuracy);
maps = covariance_maps(X, class_of, candidates(best, 1), candidates(best, 2));
maps = repmat(maps, 1, 1, C / size(maps, 3));
info = struct('shrink', candidates(best, 1), 'pooled', candidates(best, 2), ...
              'candidates', [candidates, accuracy], 'kernel_seconds', clock);
end

function [accuracy, clock] = choice(X, class_of, C, candidates, opts)
% The leave-one-out k-NN accuracy of training points under the maps of each candidate,
% estimated from the other points (measured in-sample, a class's own covariance would favour
% its own points): of VALIDATION evenly spaced points, or, where that is a third of the points
% or more, of every point, in three folds (every third point), each fold under the maps of the
% other two. (A class left with fewer than two points to estimate from keeps them all.) With
% groups, a measured point's group is left out with it, and the folds hold whole groups (every
% third group).
n = numel(class_of);
together = opts.groups;
if 3 * opts.validation >= n && ~isempty(together)
  folds = arrayfun(@(f) find(mod(together - 1, 3) + 1 == f), 1:min(3, max(together)), ...
                   'UniformOutput', false);
elseif 3 * opts.validation >= n
  folds = arrayfun(@(f) f:3:n, 1:min(3, n), 'UniformOutput', false);
else
  folds = {unique(round(linspace(1, n, opts.validation)))};
end
if opts.k > n - 1
  error('class_metrics:k', 'class_metrics: K is %d, but only %d other points are there', ...
        opts.k, n - 1);
end
pool = struct('workers', opts.workers, 'cluster', {opts.cluster}, 'block_pairs', ...
              opts.block_pairs, 'caller', 'class_metrics', 'together', together);
right = zeros(size(candidates, 1), 1);
clock = kernel_clock();
for f = 1:numel(folds)
  measured = folds{f};
  fit = true(1, n);
  fit(measured) = false;
  if ~isempty(together)
    fit(ismember(together, together(measured))) = false;
  end
  for c = find(accumarray(class_of(fit)', 1, [C 1])' < 2)
    fit(class_of == c) = true;
  end
  for i = 1:size(candidates, 1)
    try
      maps = covariance_maps(X(:, fit), class_of(fit), candidates(i, 1), candidates(i, 2));
    catch failure
      if ~strcmp(failure.identifier, 'class_metrics:singular')
        rethrow(failure);
      end
      right(i) = -Inf;
      continue
    end
    maps = repmat(maps, 1, 1, C / size(maps, 3));
    [winner, fold_clock] = nearest_classes(maps, X, class_of, C, [], opts.k, measured, pool);
    clock = kernel_clock(clock, fold_clock);
    right(i) = right(i) + sum(winner == class_of(measured));
  end
end
accuracy = right / numel([folds{:}]);
end
