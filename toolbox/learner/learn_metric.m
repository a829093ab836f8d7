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
%   conditioned; M is returned over the raw features. Where classes overlap
%   along directions of large spread (images), OPTIONS.within starts it
%   instead from the inverse of the within-class covariance, regularised,
%   with the target neighbours the nearest under that metric: on
%   Fashion-MNIST that start alone gains about as much as the passes from
%   the Euclidean start, and the passes add to it. Each pass takes the
%   triplets within reach of the margin, those with d(i, l) below
%   widen * (d(i, j) + 1), evaluates the objective over them and takes a
%   gradient step, cut until the loss goes down.
%
%   Large data. No array grows with n^2: the target neighbours (class by
%   class) and the impostors are searched in blocks of anchors against all
%   their candidates, OPTIONS.block_pairs pairs a block, each block built,
%   passed to the kernels and reduced to the pairs it keeps before the
%   next. The impostor search keeps the candidate pairs (i, l) within
%   search_reach times the reach of i, and each pass takes its triplets
%   from these candidates alone. The search is repeated only when it must
%   be: with s the smallest factor by which the current metric can shrink
%   a squared distance of the metric of the last search (the smallest
%   eigenvalue of the current metric relative to that one), a pair left
%   out at that search is still out of reach while s * search_reach * (the
%   reach of i then) is at least the reach of i now, for every anchor i.
%   So every pass sees exactly the triplets a search at its own metric
%   would find; a new search runs the first time the bound fails. On large
%   data, where a search costs many passes, OPTIONS.search_every = s > 1
%   lets at least s passes go between two searches: a pass whose bound has
%   failed then keeps the candidates it has and may miss a triplet come
%   within reach since (FASHION_DEMO searches at most every 3 passes, a
%   figure chosen by measurement: the accuracy it reaches is the same).
%   Likewise OPTIONS.triplets_every = t > 1 chooses the triplets within
%   reach only at each search and every t passes after it, the passes
%   between keeping them (FASHION_DEMO: 6, in effect a choice at each
%   search alone; on all 60,000 images the losses and accuracies of 24
%   passes were those of a choice at every pass, and the passes between
%   searches took half the time; on the digits the metric moves further a
%   pass and a choice at every pass, the default, gains more). On small
%   data, where the differently labelled pairs number at most 2^14 (and fit
%   in one block), every pass takes them all and no search is made.
%
%   Octave makes a fresh array for each intermediate result, and on large
%   data those of the passes hold hundreds of MB each. The GNU C library
%   takes such arrays from the system and gives them back when they are
%   freed, so each is paid again in page faults; started with
%      GLIBC_TUNABLES=glibc.malloc.mmap_threshold=1073741824:glibc.malloc.trim_threshold=4294967296
%   in its environment (as scripts/fashion_demo.sh starts it), Octave keeps
%   and reuses them: on all 60,000 Fashion-MNIST images the learning then
%   takes 16% less time and the code around the kernels 38% less.
%
%   It stops when it is done: after a pass at which the loss has changed by
%   less than OPTIONS.tolerance relative to the loss of the pass before, for
%   three passes in a row, or after OPTIONS.passes passes. Where a lower loss
%   stops meaning a better classifier (on all 60,000 Fashion-MNIST images
%   the test accuracy falls after the first passes while the loss goes on
%   falling), OPTIONS.validation = v > 0 measures the leave-one-out k-NN
%   accuracy of v of the points (evenly spaced in the order of X, each
%   classified by its k nearest among all the others, k that of the target
%   neighbours; KNN_ACCURACY) at the start and after every
%   OPTIONS.validation_every passes, stops once OPTIONS.validation_patience
%   measurements in a row have not bettered the best one, and returns the
%   metric of the best (the earliest of equals). The points measured are
%   learned from as all the others are (FASHION_DEMO: 5,000 points, every 4
%   passes, patience 5).
%
%   The kernels do the heavy work:
%      pair_sqnorms, k_lowest      target neighbours, target and candidate
%                                  distances
%      pair_sqnorms_capped         impostor search, distances cut off once
%                                  they are out of reach
%      pair_margin_loss_slopes     loss and triplet weights at the metric
%      pair_margin_loss            loss at a trial step
%      bin_totals                  triplet weights summed per pair
%      link_rank1_sum              gradient of the target distances
%      triplet_rank1_sum           gradient of the triplet loss, one term a
%                                  pair with its summed weight
%   and for OPTIONS.method = 'stochastic' instead of the gradient steps:
%      metric_triplet_update       a pass of stochastic sub-gradient steps
%                                  over the triplets within reach
%   whose objective is the plain hinge max(0, 1 - margin) of every triplet
%   (for small data: it passes the kernel a d x T matrix, T the triplets).
%   Each pass keeps M positive semidefinite by an eigenvalue projection.
%
%   OPTIONS is a struct whose fields replace the defaults:
%      k               3        target neighbours per point
%      passes          50       largest number of passes
%      tolerance       1e-3     stop once the loss changes by less than this,
%                               relative, three passes in a row (0: never)
%      mu              0.5      weight of the triplet loss
%      standardise     true     false: start from the features as they are
%                               (for features of one unit, such as pixels)
%      target_distance 1        mean squared target distance at the start
%      within          0        0: start from the Euclidean metric of the
%                               (standardised) coordinates; w > 0: from the
%                               inverse of the within-class covariance, each
%                               eigenvalue increased by w times their mean
%                               (FASHION_DEMO: 1), the target neighbours then
%                               the nearest under that metric
%      widen           1.5      the triplets within reach: d(i, l) below
%                               widen * (d(i, j) + 1)
%      search_reach    1        the search keeps the pairs within this many
%                               times the reach (more: fewer searches and
%                               more candidates a pass)
%      search_every    1        at least this many passes between searches
%      triplets_every  1        the triplets within reach are chosen at each
%                               search and every this many passes after it
%      block_pairs     2^20     pairs per block of the searches (measured on
%                               Fashion-MNIST: 2^20 and 2^21 equally fast,
%                               2^22 1.6 times slower, its arrays taken
%                               from and given back to the system each time)
%      workers         1        local worker processes for the search
%                               blocks (see BLOCK_CELLFUN); the results are
%                               the same as with one
%      method          'batch'  'batch' or 'stochastic'
%      step, max_step  0.1, 0.3 batch: first and largest step, relative to
%                               the size of M over that of the gradient
%      lambda          1e4      stochastic: regularisation weight
%      step_offset     30       stochastic: step count before the first pass
%      seed            1        stochastic: seed of the visit orders (rng)
%      validation      0        points whose leave-one-out accuracy chooses
%                               the metric returned (0: none, the last one)
%      validation_every 1       passes between two such measurements
%      validation_patience 3    measurements in a row below the best that
%                               stop the learning
%      verbose         false    print one line per pass: loss, active
%                               triplets, elapsed time and the most time
%                               the remaining passes would take at the
%                               mean time of a pass so far
%
%   INFO has fields
%      map           d x d matrix L with L' * L = M, rows by decreasing
%                    eigenvalue of M: L * x maps a point into the learned space
%      history       struct array, one element per pass: loss (the
%                    objective, per point, at the metric the pass starts
%                    from; the plain hinge for the stochastic passes),
%                    active (triplets with a margin below 1), triplets
%                    (within reach), searched (true where the impostor
%                    search ran), seconds (elapsed since the start), map (the
%                    map after the pass), validation (the leave-one-out
%                    accuracy after the pass where measured, NaN elsewhere)
%      passes        number of passes made
%      stopped       'tolerance' (the loss stopped changing), 'validation'
%                    (the accuracy measured stopped rising) or 'passes' (the
%                    pass limit was reached)
%      best_pass     the pass after which M is the metric (0: the start);
%                    without validation, the last pass
%      validation    the leave-one-out accuracy of M (NaN without validation)
%      start_map     the map of the metric the learner started from
%      start_validation  its leave-one-out accuracy (NaN without validation)
%      searches      number of impostor searches
%      candidates    candidate pairs kept by the last search
%      targets       k x n target neighbours, column i those of point i
%      kernel_seconds  struct: time spent in each kernel, and calls (with
%                    workers, the search kernels' time summed over them)
%
%   Example (wine data, see wine_demo):
%      [M, info] = learn_metric(X, labels, struct('verbose', true));
%      accuracy = knn_accuracy(info.map, X, labels, X_test, labels_test, 3);
%
%   See also KNN_ACCURACY, CLASS_METRICS, BLOCK_CELLFUN, WINE_DEMO, DIGITS_DEMO,
%   FASHION_DEMO.

if nargin < 3
  options = struct();
end
opts = struct('k', 3, 'passes', 50, 'tolerance', 1e-3, 'mu', 0.5, 'standardise', true, ...
              'target_distance', 1, 'widen', 1.5, 'search_reach', 1, 'search_every', 1, ...
              'triplets_every', 1, ...
              'block_pairs', 2^20, 'within', 0, ...
              'workers', 1, 'method', 'batch', 'step', 0.1, 'max_step', 0.3, 'lambda', 1e4, ...
              'step_offset', 30, 'seed', 1, 'validation', 0, 'validation_every', 1, ...
              'validation_patience', 3, 'verbose', false);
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

[~, ~, class_of] = unique(labels);
class_of = class_of(:)';
% The metric to start from, and the target neighbours under it.
L = eye(d);
if opts.within > 0
  L = within_start(Z, class_of, opts.within);
end
targets = target_neighbours(L * Z, class_of, opts);
% Their blocks' pair matrices make room for those of the impostor searches.
learner_block('clear');
k = size(targets, 1);
% Target pairs (i, j), anchor first: pair (i - 1) * k + r is point i and its r-th neighbour.
anchors = ones(k, 1) * (1:n);
Pt = [anchors(:)'; targets(:)'];
% One more factor for all features: the mean squared distance to a target neighbour becomes
% opts.target_distance, which sets the size of the unit margin against the distances.
scale = sqrt(mean(kernel_clock('pair_sqnorms', L * Z, Pt)) / opts.target_distance);
Z = Z / scale;
spread = spread * scale;

% The target distances' gradient is the same at every metric.
G_pull = reshape(kernel_clock('link_rank1_sum', Z, Pt, ones(1, n)), d, d);

Mz = L' * L;
history = struct('loss', cell(1, 0), 'active', cell(1, 0), 'triplets', cell(1, 0), ...
                 'searched', cell(1, 0), 'seconds', cell(1, 0), 'map', cell(1, 0), ...
                 'validation', cell(1, 0));
% The points of the validation, and the best metric it has measured.
validated = unique(round(linspace(1, n, min(opts.validation, n))));
best = struct('pass', 0, 'L', L, 'accuracy', NaN);
if ~isempty(validated)
  best.accuracy = validation_accuracy(L, Z, labels, validated, k, opts);
end
start_map = L ./ spread';
start_validation = best.accuracy;
unbettered = 0;
search = struct('pairs', zeros(2, 0), 'metric', [], 'reach', []);
[plan, complete] = search_plan(class_of, opts.block_pairs);
searches = 0;
last_search = 0;
step = opts.step;
steps = opts.step_offset;
stopped = 'passes';
calm = 0;
if strcmp(opts.method, 'stochastic')
  rng(opts.seed);
end
Y = L * Z;
dt = kernel_clock('pair_sqnorms', Y, Pt)';
for pass = 1:opts.passes
  reach = opts.widen * (max(reshape(dt, k, n), [], 1) + 1);
  searched = isempty(search.metric) || ...
             (~complete && pass - last_search >= opts.search_every && ...
              ~search_covers(search, Mz, reach));
  if searched
    last_search = pass;
    % The candidates and triplets of the last search go before the new ones are gathered.
    search.pairs = [];
    triplets = [];
    if complete
      search = struct('pairs', differing_pairs(class_of), 'metric', Mz, 'reach', []);
    else
      search = impostor_search(Y, Mz, plan, opts.search_reach * reach, opts.workers);
    end
    searches = searches + 1;
  end
  if strcmp(opts.method, 'stochastic')
    [triplets, dc] = triplets_within(Y, search.pairs, dt, k, opts.widen, reach);
    [Mz, loss, active, steps] = stochastic_pass(Z, Mz, Pt, triplets, dt, dc, steps, opts);
    [Mz, L] = psd_projection(Mz);
    Y = L * Z;
    dt = kernel_clock('pair_sqnorms', Y, Pt)';
  else
    % The triplets are chosen at each search and every triplets_every passes after it.
    if mod(pass - last_search, opts.triplets_every) == 0
      triplets = [];
      triplets = triplets_within(Y, search.pairs, dt, k, opts.widen, reach);
    end
    [Mz, L, Y, dt, loss, active, step] = batch_pass(Z, Y, Mz, L, G_pull, Pt, search.pairs, ...
                                                    triplets, dt, step, opts);
  end
  elapsed = toc(started);
  history(pass) = struct('loss', loss, 'active', active, 'triplets', numel(triplets.pair_of), ...
                         'searched', searched, 'seconds', elapsed, 'map', L ./ spread', ...
                         'validation', NaN);
  if opts.verbose
    fprintf(['pass %3d   loss %10.4f   active triplets %8d   elapsed %8.2f s', ...
             '   remaining at most %8.2f s\n'], pass, loss, active, elapsed, ...
            elapsed / pass * (opts.passes - pass));
  end
  if ~isempty(validated) && mod(pass, opts.validation_every) == 0
    accuracy = validation_accuracy(L, Z, labels, validated, k, opts);
    history(pass).validation = accuracy;
    if accuracy > best.accuracy
      best = struct('pass', pass, 'L', L, 'accuracy', accuracy);
      unbettered = 0;
    else
      unbettered = unbettered + 1;
    end
    if opts.verbose
      fprintf('           leave-one-out accuracy of %d points %6.2f%%   best %6.2f%% (pass %d)\n', ...
              numel(validated), 100 * accuracy, 100 * best.accuracy, best.pass);
    end
    if unbettered >= opts.validation_patience
      stopped = 'validation';
      break
    end
  end
  if pass > 1 && abs(loss - history(pass - 1).loss) < opts.tolerance * history(pass - 1).loss
    calm = calm + 1;
  else
    calm = 0;
  end
  if calm >= 3
    stopped = 'tolerance';
    break
  end
end
learner_block('clear');

if isempty(validated)
  best = struct('pass', numel(history), 'L', L, 'accuracy', NaN);
end
map = best.L ./ spread';
M = map' * map;
info = struct('map', map, 'history', {history}, 'passes', numel(history), ...
              'stopped', stopped, 'best_pass', best.pass, 'validation', best.accuracy, ...
              'start_map', start_map, 'start_validation', start_validation, ...
              'searches', searches, ...
              'candidates', size(search.pairs, 2), 'targets', targets, ...
              'kernel_seconds', kernel_clock('report'));
end

function targets = target_neighbours(Z, class_of, opts)
% The k nearest points of the same class of every point (fewer in a class of k or fewer
% points), class by class in blocks of anchors against all members of their class.
n = size(Z, 2);
counts = accumarray(class_of(:), 1)';
k = min(opts.k, min(counts) - 1);
if k < 1
  error('learn_metric:classTooSmall', 'learn_metric: every class needs at least two points');
end
members = cell(1, numel(counts));
jobs = zeros(3, 0);
for c = 1:numel(counts)
  members{c} = find(class_of == c);
  b = max(1, floor(opts.block_pairs / counts(c)));
  first = 1:b:counts(c);
  jobs = [jobs, [c * ones(size(first)); first; min(first + b - 1, counts(c))]];
end
blocks = kernel_blocks(@(j) learner_block('nearest', Z, members{jobs(1, j)}, ...
                                          members{jobs(1, j)}(jobs(2, j):jobs(3, j)), k, ...
                                          jobs(2, j):jobs(3, j)), ...
                       size(jobs, 2), opts.workers, {'pair_sqnorms', 'k_lowest'});
targets = zeros(k, n);
for j = 1:size(jobs, 2)
  class_members = members{jobs(1, j)};
  targets(:, class_members(jobs(2, j):jobs(3, j))) = reshape(class_members(blocks{j}), k, []);
end
end

function accuracy = validation_accuracy(L, Z, labels, validated, k, opts)
% The leave-one-out k-NN accuracy of the points VALIDATED under the map L, its kernels' time
% added to the report.
[accuracy, ~, seconds] = knn_accuracy(L, Z, labels, [], [], k, ...
                                      struct('leave_out', validated, 'block_pairs', ...
                                             opts.block_pairs, 'workers', opts.workers));
names = fieldnames(seconds);
for i = 1:numel(names)
  kernel_clock('add', names{i}, seconds.(names{i}).seconds, seconds.(names{i}).calls);
end
end

function L = within_start(Z, class_of, shrink)
% The map of the inverse of the within-class covariance of Z, each of its eigenvalues
% increased by SHRINK times their mean, rows by decreasing eigenvalue of the metric.
d = size(Z, 1);
S = zeros(d);
for c = 1:max(class_of)
  members = Z(:, class_of == c);
  members = members - mean(members, 2);
  S = S + members * members';
end
[V, E] = eig((S + S') / (2 * size(Z, 2)));
e = diag(E);
[e, order] = sort(e, 'ascend');
L = (1 ./ sqrt(e + shrink * mean(e))) .* V(:, order)';
end

function [plan, complete] = search_plan(class_of, block_pairs)
% The blocks of the impostor search, the same at every search: each pair of differently
% labelled points is met once, in the block of the anchors of the earlier class and a group
% of at most m points of later classes (LEARNER_BLOCK); most blocks have the same shape.
% COMPLETE: these pairs are so few (at most 2^14, and one block) that the passes may take
% them all, with no search (on more, the passes' distances over them all cost more than the
% searches).
classes = max(class_of);
later = arrayfun(@(c) nnz(class_of > c), 1:classes);
complete = sum(accumarray(class_of(:), 1)' .* later) <= min(2^14, block_pairs);
m = max(1, min(max(later), round(sqrt(block_pairs))));
b = max(1, floor(block_pairs / m));
plan = struct('anchors', {{}}, 'others', {{}});
for c = 1:classes - 1
  members = find(class_of == c);
  others = find(class_of > c);
  for first = 1:b:numel(members)
    for first_other = 1:m:numel(others)
      plan.anchors{end + 1} = members(first:min(first + b - 1, end));
      plan.others{end + 1} = others(first_other:min(first_other + m - 1, end));
    end
  end
end
end

function pairs = differing_pairs(class_of)
% Every pair (i, l) of differently labelled points, anchor first: by the class of i, then by
% i, then by l.
parts = cell(1, max(class_of));
for c = 1:max(class_of)
  anchors = find(class_of == c);
  others = find(class_of ~= c);
  parts{c} = [repelem(anchors, numel(others)); repmat(others, 1, numel(anchors))];
end
pairs = [zeros(2, 0), parts{:}];
end

function search = impostor_search(Y, Mz, plan, reach, workers)
% The candidate pairs (i, l) of differently labelled points with d(i, l) < reach(i) at the
% metric that mapped the points to Y, anchor first, through the blocks of the plan.
anchors = plan.anchors;
others = plan.others;
blocks = kernel_blocks(@(j) learner_block('within', Y, reach, anchors{j}, others{j}), ...
                       numel(anchors), workers, {'pair_sqnorms_capped'});
% All pairs found from the anchors' side, then all from the other side, each in block order.
parts = [{}, blocks{:}];
search = struct('pairs', [zeros(2, 0), parts{1:2:end}, parts{2:2:end}], 'metric', Mz, ...
                'reach', reach);
end

function covered = search_covers(search, Mz, reach)
% Whether the pairs left out by the last search are still out of reach: the smallest factor
% s with v' * Mz * v >= s * v' * Ms * v (Ms the metric of the search) shrinks a distance of
% reach_then(i) or more to s * reach_then(i), which must not fall below reach(i). A metric
% of the search that is not positive definite gives no bound. The factor is taken a little
% smaller than computed, for the rounding of the eigenvalues and the distances.
[R, failed] = chol(search.metric);
if failed
  covered = false;
  return
end
shrink = min(eig((R' \ Mz) / R));
covered = all((1 - 1e-9) * shrink * search.reach >= reach);
end

function [triplets, dc] = triplets_within(Y, pairs, dt, k, widen, reach)
% The triplets within reach among the candidate pairs: candidate pair p (anchor i, impostor l)
% with each target pair t of i with d(i, l) < widen * (d(i, j) + 1), by p, then by t: the
% columns pair_of(q) of pairs and target_of(q) of the target pairs, the pairs themselves
% (pairs(:, pair_of)) and a weight 1 for each; dc holds the candidates' distances. Only the
% candidates within the reach of their anchor (that of its farthest target) can have one.
dc = kernel_clock('pair_sqnorms', Y, pairs)';
anchors = pairs(1, :);
near = find(dc < reach(anchors));
anchors = anchors(near);
d_near = dc(near);
if nargout < 2
  dc = [];
end
% Column q of within: the targets of near candidate q, compared a block of candidates at a
% time (each block's k x b bounds a few MB).
bound = widen * (reshape(dt, k, []) + 1);
within = false(k, numel(near));
block = 2^20;
for first = 1:block:numel(near)
  last = min(first + block - 1, numel(near));
  within(:, first:last) = d_near(first:last) < bound(:, anchors(first:last));
end
d_near = [];
% Position f = (q - 1) * k + r of within is target pair (i - 1) * k + r of anchor i of near
% candidate q. (The arrays of one step go before the next is made: at 25 million triplets
% each holds 200 MB.)
found = reshape(find(within), 1, []);
within = [];
q = ceil(found / k);
target_of = found + (anchors(q) - q) * k;
found = [];
anchors = [];
pair_of = near(q);
q = [];
near = [];
triplets = struct('pair_of', pair_of, 'target_of', target_of, 'pairs', pairs(:, pair_of), ...
                  'ones', ones(1, numel(pair_of)));
end

function [Mz, L, Y, dt, loss, active, step] = batch_pass(Z, Y, Mz, L, G_pull, Pt, pairs, ...
                                                        triplets, dt, step, opts)
% One gradient step on the objective over the current triplets, its length adapted: the step
% is cut until the loss goes down, and lengthened after each step that succeeds at once. It
% returns the metric, its map, the mapped points and the target distances after the step.
[d, n] = size(Z);
mu = opts.mu;
pair_of = triplets.pair_of;
target_of = triplets.target_of;
Pil = triplets.pairs;
[hinge, w] = kernel_clock('pair_margin_loss_slopes', Y, Pil, dt(target_of), triplets.ones, 1, 1);
loss = ((1 - mu) * sum(dt) + mu * hinge) / n;
% Only the triplets with a margin below 1 have a weight. Their rank-one terms, one per
% triplet, share the pair (i, l) or the target pair (i, j): summed per pair first (the zero
% weights of the others leave every total's bits as they are), each pair's term enters
% once, as a triplet (i, i, l) or (i, j, i).
active = nnz(w);
w_pairs = kernel_clock('bin_totals', w, pair_of, size(pairs, 2))';
w_targets = kernel_clock('bin_totals', w, target_of, size(Pt, 2))';
w = [];
p = find(w_pairs);
t = find(w_targets);
terms = [pairs([1 1 2], p), Pt([1 2 1], t)];
G_triplets = reshape(kernel_clock('triplet_rank1_sum', Z, terms, [w_pairs(p), w_targets(t)]), ...
                     d, d);
G = ((1 - mu) * G_pull - mu * G_triplets) / n;
relative = norm(Mz, 'fro') / max(norm(G, 'fro'), realmin);
for attempt = 1:20
  [M_try, L_try] = psd_projection(Mz - step * relative * G);
  Y_try = L_try * Z;
  dt_try = kernel_clock('pair_sqnorms', Y_try, Pt)';
  hinge_try = kernel_clock('pair_margin_loss', Y_try, Pil, dt_try(target_of));
  if ((1 - mu) * sum(dt_try) + mu * hinge_try) / n < loss
    Mz = M_try;
    L = L_try;
    Y = Y_try;
    dt = dt_try;
    if attempt == 1
      step = min(step * 1.25, opts.max_step);
    end
    return
  end
  step = step / 2;
end
end

function [Mz, loss, active, steps] = stochastic_pass(Z, Mz, Pt, triplets, dt, dc, steps, opts)
% One pass of stochastic sub-gradient steps over the current triplets, in a random order.
% Its loss is the plain hinge it descends, max(0, 1 + d(i, j) - d(i, l)), over all triplets
% of every anchor (those with a positive hinge are all within reach), per point.
n = size(Z, 2);
pair_of = triplets.pair_of;
target_of = triplets.target_of;
hinge = 1 + dt(target_of) - dc(pair_of);
loss = sum(hinge(hinge > 0)) / n;
active = nnz(hinge > 0);
steps_of = [triplets.pairs(1, :); Pt(2, target_of); triplets.pairs(2, :)];
T = size(steps_of, 2);
Mz = kernel_clock('metric_triplet_update', Z, steps_of, Mz, zeros(size(Z, 1), T), randperm(T), ...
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

function blocks = kernel_blocks(fun, count, workers, names)
% The blocks of a search (BLOCK_CELLFUN), the time of each of their kernels added to the
% report, one call a block.
blocks = {};
if count == 0
  return
end
[blocks, seconds] = block_cellfun(fun, count, workers);
for i = 1:numel(names)
  kernel_clock('add', names{i}, seconds(i), count);
end
end

function varargout = kernel_clock(name, varargin)
% Calls the kernel NAME and adds its time to its total; 'reset' clears the totals, 'report'
% returns them, a struct with one field per kernel holding seconds and calls, and 'add'
% adds the seconds and calls measured elsewhere to the entry of the name given. (A total is
% a pair [seconds, calls] until the report: one update a call.)
persistent totals
switch name
  case 'reset'
    totals = struct();
    return
  case 'report'
    report = struct();
    names = fieldnames(totals);
    for i = 1:numel(names)
      report.(names{i}) = struct('seconds', totals.(names{i})(1), 'calls', totals.(names{i})(2));
    end
    varargout{1} = report;
    return
  case 'add'
    [name, elapsed, calls] = varargin{:};
  otherwise
    started = tic;
    [varargout{1:max(nargout, 1)}] = feval(name, varargin{:});
    elapsed = toc(started);
    calls = 1;
end
if isfield(totals, name)
  totals.(name) = totals.(name) + [elapsed, calls];
else
  totals.(name) = [elapsed, calls];
end
end
