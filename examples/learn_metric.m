function [M, info] = learn_metric(X, labels, options)
%LEARN_METRIC Learn a Mahalanobis metric for nearest-neighbour classification.
%   [M, INFO] = LEARN_METRIC(X, LABELS) learns, from the d x n data matrix X
%   (one point per column) and its n class labels, a symmetric positive
%   semidefinite d x d matrix M over the features of X, such that the
%   squared distance (x - y)' * M * (x - y) puts each point near its k
%   nearest points of the same class (its target neighbours) and at least
%   a unit margin further from differently labelled points.
%
%   The method is a large-margin triplet objective. A triplet (i, j, l) is
%   an anchor i, one of its target neighbours j and a point l of another
%   class; its margin is d(i, l) - d(i, j). The objective, per point, is
%
%      (1 - mu) * sum of d(i, j) over target pairs
%          + mu * sum of h(d(i, l) - d(i, j)) over triplets,
%
%   with h the smoothed hinge: 0.5 - m below 0, (1 - m)^2 / 2 up to 1, and
%   0 beyond. Triplets with a margin below 1 pull l out: l is an impostor.
%
%   The learner works in standardised coordinates (each feature centred and
%   divided by its spread, then all by one factor that makes the mean
%   squared distance to a target neighbour OPTIONS.target_distance), which
%   starts it from a diagonal scaling of X and keeps its gradient steps well
%   conditioned; M is returned over the raw features. Each pass finds the
%   triplets within reach of the margin, evaluates the objective over them
%   and takes a gradient step, cut until the loss goes down. The kernels do
%   the heavy work:
%      pair_sqnorms, k_lowest      target neighbours, target distances
%      pair_sqnorms_capped         impostor search, distances cut off once
%                                  they are out of reach of the margin
%      pair_margin_loss_slopes     loss and triplet weights at the metric
%      pair_margin_loss            loss at a trial step
%      link_rank1_sum              gradient of the target distances
%      triplet_rank1_sum           gradient of the triplet loss
%   and for OPTIONS.method = 'stochastic' instead of the gradient steps:
%      metric_triplet_update       a pass of stochastic sub-gradient steps
%                                  over the triplets within reach
%      overshoot_columnwise        its objective, the plain hinge
%                                  max(0, 1 - margin) of every triplet,
%                                  summed per anchor
%   Each pass keeps M positive semidefinite by an eigenvalue projection.
%
%   OPTIONS is a struct whose fields replace the defaults:
%      k               3        target neighbours per point
%      passes          50       number of passes
%      mu              0.5      weight of the triplet loss
%      standardise     true     false: start from the features as they are
%                               (for features of one unit, such as pixels)
%      target_distance 1        mean squared target distance at the start
%      search_every    1        passes between impostor searches
%      widen           1.5      the search keeps triplets with d(i, l) below
%                               widen * (d(i, j) + 1)
%      method          'batch'  'batch' or 'stochastic'
%      step, max_step  0.1, 0.3 batch: first and largest step, relative to
%                               the size of M over that of the gradient
%      lambda          1e4      stochastic: regularisation weight
%      step_offset     30       stochastic: step count before the first pass
%      seed            1        stochastic: seed of the visit orders (rng)
%      verbose         false    print one line per pass
%
%   INFO has fields
%      map           d x d matrix L with L' * L = M, rows by decreasing
%                    eigenvalue of M: L * x maps a point into the learned space
%      history       struct array, one element per pass: loss (the
%                    objective, per point, at the metric the pass starts
%                    from; the plain hinge for the stochastic passes),
%                    active (triplets with a margin below 1), seconds (since
%                    the start), map (the map after the pass)
%      targets       k x n target neighbours, column i those of point i
%      kernel_seconds  struct: time spent in each kernel, and calls
%
%   Example (wine data, see wine_demo):
%      [M, info] = learn_metric(X, labels, struct('verbose', true));
%      accuracy = knn_accuracy(info.map, X, labels, X_test, labels_test, 3);
%
%   See also KNN_ACCURACY, WINE_DEMO, DIGITS_DEMO.

if nargin < 3
  options = struct();
end
opts = struct('k', 3, 'passes', 50, 'mu', 0.5, 'standardise', true, 'target_distance', 1, ...
              'search_every', 1, 'widen', 1.5, 'method', 'batch', 'step', 0.1, 'max_step', 0.3, ...
              'lambda', 1e4, 'step_offset', 30, 'seed', 1, 'verbose', false);
names = fieldnames(options);
for f = 1:numel(names)
  if ~isfield(opts, names{f})
    error('learn_metric:unknownOption', 'learn_metric: unknown option %s', names{f});
  end
  opts.(names{f}) = options.(names{f});
end

labels = labels(:)';
[d, n] = size(X);
kernel_clock('reset');
started = tic;

% Standardised coordinates Z = (X - center) ./ spread (a constant feature keeps its scale).
center = mean(X, 2);
if opts.standardise
  spread = std(X, 0, 2);
  spread(spread == 0) = 1;
else
  spread = ones(d, 1);
end
Z = (X - center) ./ spread;

targets = target_neighbours(Z, labels, opts.k);
k = size(targets, 1);
% Target pairs (i, j), anchor first: pair (i - 1) * k + r is point i and its r-th neighbour.
anchors = ones(k, 1) * (1:n);
Pt = [anchors(:)'; targets(:)'];
% One more factor for all features: the mean squared distance to a target neighbour becomes
% opts.target_distance, which sets the size of the unit margin against the distances.
scale = sqrt(mean(kernel_clock('pair_sqnorms', Z, Pt)) / opts.target_distance);
Z = Z / scale;
spread = spread * scale;
% Differently labelled pairs, each once: the candidates of the impostor search.
[first, second] = find(triu(labels' ~= labels, 1));
Pd = [first'; second'];

% The target distances' gradient is the same at every metric.
G_pull = reshape(kernel_clock('link_rank1_sum', Z, Pt, ones(1, n)), d, d);

Mz = eye(d);
L = eye(d);
history = struct('loss', cell(1, 0), 'active', cell(1, 0), 'seconds', cell(1, 0), ...
                 'map', cell(1, 0));
step = opts.step;
steps = opts.step_offset;
if strcmp(opts.method, 'stochastic')
  rng(opts.seed);
end
for pass = 1:opts.passes
  Y = L * Z;
  dt = kernel_clock('pair_sqnorms', Y, Pt);
  if mod(pass - 1, opts.search_every) == 0
    [triplets, target_of] = impostor_triplets(Y, Pd, Pt, dt, k, opts.widen);
  end
  if strcmp(opts.method, 'stochastic')
    [Mz, loss, active, steps] = stochastic_pass(Z, Y, Mz, triplets, target_of, Pd, dt, k, ...
                                                steps, opts);
  else
    [Mz, loss, active, step] = batch_pass(Z, Y, Mz, G_pull, Pt, triplets, target_of, dt, ...
                                          step, opts);
  end
  [Mz, L] = psd_projection(Mz);
  history(pass).loss = loss;
  history(pass).active = active;
  history(pass).seconds = toc(started);
  history(pass).map = L ./ spread';
  if opts.verbose
    fprintf('pass %3d   loss %10.4f   active triplets %6d   %6.3f s\n', pass, loss, active, ...
            history(pass).seconds);
  end
end

map = L ./ spread';
M = map' * map;
info = struct('map', map, 'history', {history}, ...
              'targets', targets, 'kernel_seconds', kernel_clock('report'));
end

function targets = target_neighbours(Z, labels, k)
% The k nearest points of the same class of every point (fewer in a class of k or fewer
% points), from all pairs within each class.
n = size(Z, 2);
k = min(k, min(histc(labels, unique(labels))) - 1);
if k < 1
  error('learn_metric:classTooSmall', 'learn_metric: every class needs at least two points');
end
targets = zeros(k, n);
for class = unique(labels)
  members = find(labels == class);
  m = numel(members);
  [a, b] = find(triu(true(m), 1));
  D = inf(m);
  D(sub2ind([m m], a, b)) = kernel_clock('pair_sqnorms', Z, [members(a); members(b)]);
  D = min(D, D');
  [~, rows] = kernel_clock('k_lowest', D, k);
  targets(:, members) = members(rows);
end
end

function [triplets, target_of] = impostor_triplets(Y, Pd, Pt, dt, k, widen)
% The triplets (i, j, l) within reach at the metric that mapped the points to Y: those with
% d(i, l) < widen * (d(i, j) + 1), a margin below 1 and the ones a step may bring below it,
% with the target pair (column of Pt) of each. The distance of a candidate pair is summed
% only as far as the reach of its farther-reaching point.
reach = widen * (max(reshape(dt, k, []), [], 1) + 1);
dc = kernel_clock('pair_sqnorms_capped', Y, Pd, max(reach(Pd(1, :)), reach(Pd(2, :))) - 1)';
% Each candidate pair, in both directions, within its anchor's reach: a full distance.
forward = dc < reach(Pd(1, :));
backward = dc < reach(Pd(2, :));
near = [Pd(:, forward), Pd([2 1], backward)];
dn = [dc(forward), dc(backward)];
% Each near pair against each of its anchor's k targets.
pair_of = ones(k, 1) * (1:size(near, 2));
target_of = (near(1, :) - 1) * k + (1:k)';
within = dn(pair_of) < widen * (dt(target_of) + 1);
pair_of = pair_of(within)';
target_of = target_of(within)';
triplets = [near(1, pair_of); Pt(2, target_of); near(2, pair_of)];
end

function [Mz, loss, active, step] = batch_pass(Z, Y, Mz, G_pull, Pt, triplets, target_of, dt, ...
                                               step, opts)
% One gradient step on the objective over the current triplets, its length adapted: the step
% is cut until the loss goes down, and lengthened after each step that succeeds at once.
[d, n] = size(Z);
mu = opts.mu;
Pil = triplets([1 3], :);
[hinge, w] = kernel_clock('pair_margin_loss_slopes', Y, Pil, dt(target_of), ...
                          ones(1, size(Pil, 2)), 1, 1);
loss = ((1 - mu) * sum(dt) + mu * hinge) / n;
% Only the triplets with a margin below 1 have a weight.
active = w > 0;
G_triplets = reshape(kernel_clock('triplet_rank1_sum', Z, triplets(:, active), w(active)), d, d);
active = nnz(active);
G = ((1 - mu) * G_pull - mu * G_triplets) / n;
relative = norm(Mz, 'fro') / max(norm(G, 'fro'), realmin);
for attempt = 1:20
  [M_try, L_try] = psd_projection(Mz - step * relative * G);
  Y_try = L_try * Z;
  dt_try = kernel_clock('pair_sqnorms', Y_try, Pt);
  hinge_try = kernel_clock('pair_margin_loss', Y_try, Pil, dt_try(target_of));
  if ((1 - mu) * sum(dt_try) + mu * hinge_try) / n < loss
    Mz = M_try;
    if attempt == 1
      step = min(step * 1.25, opts.max_step);
    end
    return
  end
  step = step / 2;
end
end

function [Mz, loss, active, steps] = stochastic_pass(Z, Y, Mz, triplets, target_of, Pd, dt, k, ...
                                                     steps, opts)
% One pass of stochastic sub-gradient steps over the current triplets, in a random order.
% Its loss is the plain hinge it descends, max(0, 1 + d(i, j) - d(i, l)), over all triplets
% of every anchor, per point.
n = size(Z, 2);
% Distances between differently labelled points in both directions; -Inf (never above an
% anchor) between points of one class.
B = -inf(n);
dd = kernel_clock('pair_sqnorms', Y, Pd);
B(sub2ind([n n], Pd(1, :), Pd(2, :))) = -dd;
B(sub2ind([n n], Pd(2, :), Pd(1, :))) = -dd;
totals = kernel_clock('overshoot_columnwise', -(1 + reshape(dt, k, n)), B, 1:k);
loss = sum(totals) / n;
T = size(triplets, 2);
active = nnz(-B(sub2ind([n n], triplets(3, :), triplets(1, :))) - dt(target_of)' < 1);
Mz = kernel_clock('metric_triplet_update', Z, triplets, Mz, zeros(size(Z, 1), T), randperm(T), ...
                  steps, opts.lambda);
steps = steps + T;
end

function [M, L] = psd_projection(M)
% The nearest positive semidefinite matrix (negative eigenvalues set to 0) and a map L with
% L' * L = M, its rows by decreasing eigenvalue.
[V, E] = eig((M + M') / 2);
[e, order] = sort(max(diag(E), 0), 'descend');
V = V(:, order);
L = sqrt(e) .* V';
M = L' * L;
end

function varargout = kernel_clock(name, varargin)
% Calls the kernel NAME and adds its time to its total; 'reset' clears the totals and 'report'
% returns them, a struct with one field per kernel holding seconds and calls.
persistent totals
if strcmp(name, 'reset')
  totals = struct();
  return
elseif strcmp(name, 'report')
  varargout{1} = totals;
  return
end
started = tic;
[varargout{1:max(nargout, 1)}] = feval(name, varargin{:});
elapsed = toc(started);
if ~isfield(totals, name)
  totals.(name) = struct('seconds', 0, 'calls', 0);
end
totals.(name).seconds = totals.(name).seconds + elapsed;
totals.(name).calls = totals.(name).calls + 1;
end
