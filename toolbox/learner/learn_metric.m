function [M, info] = learn_metric(X, labels, varargin)
%LEARN_METRIC Learn a metric for nearest-neighbor (neighbour) classification.
%
%   [M, INFO] = LEARN_METRIC(X, LABELS) learns, from the d x n data matrix X
%   (one point per column) and its n labels (numbers, logicals, a char array
%   with a label per row, or a cellstr), a positive semidefinite d x d matrix
%   M such that the squared distance (x - y)' * M * (x - y) puts each point
%   near its k nearest points of the same class (its target neighbours) and a
%   margin further from points of other classes. INFO.map is a map L with
%   L' * L = M, for KNN_ACCURACY and KNN_PREDICT. Left to its defaults, the
%   learner chooses by the leave-one-out k-NN accuracy of 2,000 training
%   points (all, on fewer): its start (raw or standardised features, the
%   Euclidean or the within-class metric), the pass whose metric it
%   returns, and one metric per class instead where that measures better
%   (CLASS_METRICS; M and INFO.map are then d x d x C stacks). INFO.chosen
%   says what it chose, with the figures.
%
%   LEARN_METRIC(X, LABELS, NAME, VALUE, ...) or (X, LABELS, OPTIONS) sets
%   options (names in any case; [] leaves a choice to the data;
%   docs/learner.md says what each does):
%      k               3        target neighbours per point
%      passes          50       most passes (gradient steps)
%      tolerance       1e-3     stop once the loss changes by less than this,
%                               relative, three passes in a row (0: never)
%      mu              0.5      weight of the margin loss, in (0, 1]
%      standardise     []       standardised features (true) or raw (false)
%      within          []       > 0: start from the inverse within-class
%                               covariance, eigenvalues raised by this share;
%                               0: the Euclidean metric ([]: 0 or 1)
%      per_class       []       one metric per class (true) or one (false)
%      method          'batch'  'batch' or 'stochastic' passes
%      seed            1        stochastic: seed of its visit orders (the
%                               caller's random state is left as it was)
%      validation      []       points whose leave-one-out accuracy chooses
%                               ([]: 2,000; 0: none, the last pass kept)
%      validation_every 1       passes between two measurements
%      validation_patience 3    measurements in a row below the best that stop
%      groups          []       one per point: a measured point leaves its
%                               group out (an image and its shifted copies)
%      workers         1        local worker processes for the searches
%      cluster         []       servers for the searches and the batch passes:
%                               the connections of pconnect, each server
%                               started with the kernels on its path
%                               (docs/cluster.md)
%      verbose         false    print the progress: a line per pass
%   and, for large data and the passes' own tuning (docs/learner.md):
%   target_distance, widen, search_reach, search_every, triplets_every,
%   step, max_step, lambda, step_offset, block_pairs and max_candidates
%   (5e7: on data whose impostor search would find more pairs, no passes).
%
%   INFO holds map, start_map, chosen, history (per pass: loss, active,
%   triplets, searched, seconds, map, validation), passes, stopped
%   ('tolerance', 'validation', 'passes', 'candidates' or 'class_metrics'),
%   best_pass, validation, start_validation, searches, candidates, targets (k x n),
%   kernel_seconds (summed over workers or servers) and search_seconds (the
%   wall time of the target and impostor searches).
%
%   Example:
%      [M, info] = learn_metric(X, labels, 'verbose', true);
%      accuracy = knn_accuracy(info.map, X, labels, X_test, labels_test);
%
%   See also KNN_ACCURACY, KNN_PREDICT, CLASS_METRICS.

opts = learner_options('learn_metric', metric_options(), varargin);
[X, class_of, opts] = learner_input(X, labels, opts);
% The stochastic passes draw their visit orders from the seed; the caller's draws go on after.
saved_random = rng();
restore_random = onCleanup(@() rng(saved_random));
rng(opts.seed);
s = start(X, class_of, opts);
% The pairs and triplets of the batch passes stay in the processes that found them, until the
% learning returns.
released = onCleanup(@() release_blocks(s.pool));
if s.passes > 0
  s = candidates_fit(s, opts);
end
for pass = 1:s.passes
  s.searched = must_search(s, pass, opts);
  if s.searched
    % The candidates and triplets of the last search go before the new ones are gathered.
    s.search.pairs = [];
    s.triplets = [];
    s = search(s, pass, opts);
  end
  if strcmp(opts.method, 'stochastic')
    s.triplets = [];
    s = choose_triplets(s, opts);
    s = stochastic_pass(s, opts);
  else
    s = batch_pass(s, opts, mod(pass - s.last_search, opts.triplets_every) == 0);
  end
  s = record(s, pass, opts);
  if ~isempty(s.stopped)
    break
  end
end
if isempty(opts.per_class) && ~isempty(s.validated)
  s = per_class_or_single(s, opts);
end
[M, info] = result(s);
end

function rules = metric_options()
% The options, their defaults and rules (LEARNER_OPTIONS).
rules = {'k', 3, 'count'; 'passes', 50, 'count0'; 'tolerance', 1e-3, 'nonnegative';
        'mu', 0.5, 'weight'; 'standardise', [], '?flag'; 'target_distance', 1, 'positive';
        'within', [], '?nonnegative'; 'per_class', [], '?flag'; 'widen', 1.5, 'positive';
        'search_reach', 1, 'positive';
        'search_every', 1, 'count'; 'triplets_every', 1, 'count';
        'method', 'batch', {'batch', 'stochastic'}; 'step', 0.1, 'positive';
        'max_step', 0.3, 'positive'; 'lambda', 1e4, 'positive'; 'step_offset', 30, 'count0';
        'seed', 1, 'count0'; 'validation', [], '?count0'; 'validation_every', 1, 'count';
        'validation_patience', 3, 'count'; 'groups', [], 'any'; 'max_candidates', 5e7, 'count';
        'block_pairs', 2^20, 'count';
        'workers', 1, 'count';
        'cluster', [], 'any'; 'verbose', false, 'flag'};
end

function [X, class_of, opts] = learner_input(X, labels, opts)
% The data and classes checked, and the options that depend on each other or on the data.
if opts.widen < 1 || opts.search_reach < 1
  error('learn_metric:invalidOption', ['learn_metric: options widen and search_reach must be ', ...
                                       'at least 1 (they are %g and %g)'], opts.widen, ...
        opts.search_reach);
end
if opts.step > opts.max_step
  error('learn_metric:invalidOption', 'learn_metric: option step (%g) exceeds max_step (%g)', ...
        opts.step, opts.max_step);
end
if opts.seed >= 2^32
  error('learn_metric:invalidOption', 'learn_metric: option seed must be below 2^32');
end
X = checked_points('learn_metric', X, 'X');
class_of = label_classes('learn_metric', labels, X, 'LABELS', 'X');
opts.groups = group_ids('learn_metric', opts.groups, numel(class_of));
counts = accumarray(class_of(:), 1)';
if numel(counts) < 2
  error('learn_metric:oneClass', ['learn_metric: LABELS hold one class; a metric that ', ...
                                  'separates classes needs at least two']);
end
[smallest, c] = min(counts);
if smallest < opts.k + 1
  error('learn_metric:classTooSmall', ['learn_metric: class %d (in sorted order) has %d ', ...
                                       'points; with k = %d target neighbours every class ', ...
                                       'needs at least k + 1 (at least two points for k = 1)'], ...
        c, smallest, opts.k);
end
if isempty(opts.validation)
  opts.validation = min(numel(class_of), 2000);
end
end

function s = start(X, class_of, opts)
% The pass state at the start: standardised coordinates Z, the map L to start from, the target
% neighbours under it, and everything the passes keep up to date.
[d, n] = size(X);
started = tic;
if opts.verbose
  fprintf('learn_metric: %d points, %d features, %d classes\n', n, d, max(class_of));
end
validated = unique(round(linspace(1, n, min(opts.validation, n))));
pool = struct('workers', opts.workers, 'cluster', {opts.cluster}, ...
              'block_pairs', opts.block_pairs, 'caller', 'learn_metric', ...
              'together', opts.groups);
[Z, spread, L, chosen, clock] = choose_start(X, class_of, validated, opts, pool);
history = struct('loss', cell(1, 0), 'active', cell(1, 0), 'triplets', cell(1, 0), ...
                 'searched', cell(1, 0), 'seconds', cell(1, 0), 'map', cell(1, 0), ...
                 'validation', cell(1, 0));
if isequal(opts.per_class, true)
  % One metric per class, in closed form: no passes.
  [L, chosen, clock] = class_choice(Z, class_of, chosen, clock, opts, pool);
  accuracy = max(chosen.class_candidates(:, 3));
  s = struct('spread', spread, 'history', history, 'passes', 0, 'stopped', 'class_metrics', ...
             'best', struct('pass', 0, 'L', L, 'accuracy', accuracy), 'start_map', L ./ spread', ...
             'start_validation', accuracy, 'searches', 0, ...
             'search', struct('pairs', zeros(2, 0), 'count', 0), ...
             'targets', zeros(opts.k, 0), 'chosen', chosen, 'clock', clock, ...
             'validated', validated, 'search_seconds', 0, 'pool', pool);
  return
end
[targets, target_clock, target_seconds] = target_neighbours(L * Z, class_of, opts.k, pool);
clock = kernel_clock(clock, target_clock);
% Target pairs (i, j), anchor first: pair (i - 1) * k + r is point i and its r-th neighbour.
anchors = ones(opts.k, 1) * (1:n);
Pt = [anchors(:)'; targets(:)'];
% One more factor for all features: the mean squared distance to a target neighbour becomes
% opts.target_distance, which sets the size of the unit margin against the distances.
[clock, dt] = kernel_clock(clock, 'pair_sqnorms', L * Z, Pt);
scale = sqrt(mean(dt) / opts.target_distance);
if ~(scale > 0 && isfinite(scale))
  error('learn_metric:degenerate', ['learn_metric: every point coincides with its target ', ...
                                    'neighbours (or their distances overflow); no scale ', ...
                                    'to learn at']);
end
Z = Z / scale;
% The target distances' gradient is the same at every metric.
[clock, G_pull] = kernel_clock(clock, 'link_rank1_sum', Z, Pt, ones(1, n));
[plan, complete] = search_plan(class_of, opts.block_pairs);
s = struct('Z', Z, 'class_of', class_of, 'spread', spread * scale, 'k', opts.k, 'n', n, ...
           'Pt', Pt, 'targets', targets, 'G_pull', reshape(G_pull, d, d), 'Mz', L' * L, ...
           'L', L, 'Y', [], 'dt', [], 'reach', [], 'step', opts.step, ...
           'steps', opts.step_offset, 'plan', {plan}, 'complete', complete, ...
           'search', struct('pairs', zeros(2, 0), 'count', 0, 'metric', [], 'reach', []), ...
           'key', '', 'blocks', 0, 'triplet_count', 0, ...
           'searched', false, 'searches', 0, 'last_search', 0, 'triplets', [], 'dc', [], ...
           'loss', NaN, 'active', 0, 'pool', pool, 'clock', clock, 'started', started, ...
           'validated', validated, 'accuracy', NaN, ...
           'chosen', chosen, ...
           'best', struct('pass', 0, 'L', L, 'accuracy', NaN), 'unbettered', 0, 'calm', 0, ...
           'stopped', '', 'passes', opts.passes, 'search_seconds', target_seconds);
s.history = history;
if ~isempty(s.validated)
  s = validate(s, L);
  s.best.accuracy = s.accuracy;
end
s.start_map = L ./ s.spread';
s.start_validation = s.best.accuracy;
s.Y = L * s.Z;
[s.clock, dt] = kernel_clock(s.clock, 'pair_sqnorms', s.Y, Pt);
s = moved(s, dt', opts);
if opts.verbose
  fprintf('           start: %d target pairs, %d search blocks, %.2f s\n', size(Pt, 2), ...
          size(plan.blocks, 2), toc(started));
end
end

function [Z, spread, L, chosen, clock] = choose_start(X, class_of, validated, opts, pool)
% The coordinates Z = (X - center) ./ spread and the map L to start from: the features raw or
% standardised (a constant feature keeps its scale), the Euclidean metric on them or the
% inverse of their within-class covariance, as the options say or, where they leave it open,
% as the data choose: the candidate under which the leave-one-out k-NN accuracy of the
% validation's points (of 2,000 points where the validation measures none) is highest, the
% first of equals in the order raw, standardised, within-class on raw, on standardised. BLOCKS
% are those of the validation's measurements (NEAREST_CLASSES), made once for all of them.
d = size(X, 1);
standardise = opts.standardise;
if isempty(standardise)
  standardise = [false, true];
end
within = opts.within;
if isempty(within)
  within = [0, 1];
end
[standardise, within] = ndgrid(standardise, within);
candidates = [standardise(:), within(:)];
measured = validated;
if isempty(measured)
  measured = unique(round(linspace(1, numel(class_of), min(numel(class_of), 2000))));
end
accuracy = NaN(size(candidates, 1), 1);
clock = kernel_clock();
for c = 1:size(candidates, 1)
  try
    [Z, spread, L] = start_of(X, class_of, candidates(c, 1), candidates(c, 2));
  catch failure
    % A within-class covariance of zero gives no within-class start.
    if ~strcmp(failure.identifier, 'class_metrics:singular')
      rethrow(failure);
    elseif size(candidates, 1) == 1
      error('learn_metric:degenerate', ['learn_metric: every point coincides with the mean ', ...
                                        'of its class; no within-class metric to start from']);
    end
    accuracy(c) = -Inf;
    continue
  end
  if ~(max(max(abs(L * Z))) <= sqrt(realmax / (4 * d)))
    error('learn_metric:scale', ['learn_metric: the features reach %g, where their squared ', ...
                                 'distances overflow; scale X down'], max(abs(X(:))));
  end
  if size(candidates, 1) > 1
    [winner, choice_clock] = nearest_classes(L, Z, class_of, max(class_of), [], opts.k, ...
                                             measured, pool);
    accuracy(c) = mean(winner == class_of(measured));
    clock = kernel_clock(clock, choice_clock);
  end
end
[~, best] = max(accuracy);
chosen = struct('standardise', logical(candidates(best, 1)), 'within', candidates(best, 2), ...
                'candidates', [candidates, accuracy], 'per_class', false, ...
                'class_candidates', zeros(0, 3));
if best ~= size(candidates, 1)
  [Z, spread, L] = start_of(X, class_of, candidates(best, 1), candidates(best, 2));
end
if opts.verbose && size(candidates, 1) > 1
  features = {'raw', 'standardised'};
  metrics = {'Euclidean', 'within-class'};
  fprintf(['           start chosen: %s features, %s metric (leave-one-out accuracy of %d ', ...
           'points, each candidate: %s)\n'], features{chosen.standardise + 1}, ...
          metrics{(chosen.within > 0) + 1}, numel(measured), sprintf('%.2f%% ', 100 * accuracy));
end
end

function [Z, spread, L] = start_of(X, class_of, standardise, within)
% The coordinates and the map of one start.
d = size(X, 1);
center = mean(X, 2);
spread = ones(d, 1);
if standardise
  spread = std(X, 0, 2);
  spread(spread == 0) = 1;
end
Z = (X - center) ./ spread;
L = eye(d);
if within > 0
  L = covariance_maps(Z, class_of, within, 1);
end
end

function s = per_class_or_single(s, opts)
% One metric per class in place of the single metric learned, where it measures better: its
% maps measured on points they were estimated without (CLASS_METRICS), the single metric's
% best measured in-sample, a bias in the single metric's favour.
try
  [maps, s.chosen, s.clock] = class_choice(s.Z, s.class_of, s.chosen, s.clock, opts, s.pool);
catch failure
  % Classes whose covariance is zero have no metric of their own.
  if ~strcmp(failure.identifier, 'learn_metric:degenerate')
    rethrow(failure);
  end
  return
end
accuracy = max(s.chosen.class_candidates(:, 3));
single = s.best.accuracy;
if accuracy > single
  s.chosen.per_class = true;
  s.best = struct('pass', 0, 'L', maps, 'accuracy', accuracy);
end
if opts.verbose
  taken = {'not taken', 'taken'};
  fprintf('           one metric per class: %.2f%% against %.2f%%, %s\n', 100 * accuracy, ...
          100 * single, taken{s.chosen.per_class + 1});
end
end

function [maps, chosen, clock] = class_choice(Z, class_of, chosen, clock, opts, pool)
% One metric per class (CLASS_METRICS) over a few of its parameters, chosen and measured on
% as many points as the validation measures (2,000 where it measures none), with its kernels'
% time.
measured = opts.validation;
if measured == 0
  measured = 2000;
end
try
  [maps, ~, choice] = class_metrics(Z, class_of, 'shrink', [0.01 0.1 1], 'pooled', [0.3 0.7], ...
                                    'validation', min(measured, numel(class_of)), ...
                                    'k', opts.k, 'groups', opts.groups, ...
                                    'block_pairs', pool.block_pairs, ...
                                    'workers', pool.workers, 'cluster', pool.cluster);
catch failure
  if ~strcmp(failure.identifier, 'class_metrics:singular')
    rethrow(failure);
  end
  error('learn_metric:degenerate', ['learn_metric: a class''s points coincide with their ', ...
                                    'mean; no metric of its own to learn']);
end
chosen.class_candidates = choice.candidates;
chosen.per_class = isequal(opts.per_class, true);
clock = kernel_clock(clock, choice.kernel_seconds);
end

function s = candidates_fit(s, opts)
% Whether the passes' candidate pairs would fit: where the search has many blocks, 64 of them
% spread over it tell how many pairs it would find, in proportion to the pairs it compares. Past
% max_candidates (each candidate takes some hundred bytes in the passes, with its triplets) there
% are no passes: the start is kept (stopped 'candidates').
blocks = size(s.plan.blocks, 2);
if s.complete || blocks <= 256
  return
end
sample = unique(round(linspace(1, blocks, 64)));
Y = s.Y;
reach = opts.search_reach * s.reach;
plan = s.plan;
[found, clock, seconds] = run_blocks(@(j) impostor_block(Y, reach, plan, sample(j), false), ...
                                     numel(sample), s.pool, '', '', mapped(s.L, s.Z));
s.clock = kernel_clock(s.clock, clock);
s.search_seconds = s.search_seconds + seconds;
sizes = @(b) (b(3, :) - b(2, :) + 1) .* (b(5, :) - b(4, :) + 1);
counted = sum(cellfun(@(out) size(out{1}, 2) + size(out{2}, 2), found));
expected = counted / sum(sizes(plan.blocks(:, sample))) * sum(sizes(plan.blocks));
if expected > opts.max_candidates
  s.passes = 0;
  s.stopped = 'candidates';
end
if opts.verbose && expected > opts.max_candidates
  fprintf(['           impostor search: about %.3g candidate pairs (from %d of its %d ', ...
           'blocks), more than max_candidates (%.3g): no passes, the start kept\n'], expected, ...
          numel(sample), blocks, opts.max_candidates);
end
end

function searching = must_search(s, pass, opts)
% Whether the pass needs a new impostor search: the first, or where the pairs the last one left
% out may have come within reach, at least search_every passes after it.
searching = isempty(s.search.metric) || ...
            (~s.complete && pass - s.last_search >= opts.search_every && ...
             ~search_covers(s.search, s.Mz, s.reach));
end

function s = search(s, pass, opts)
% The candidate pairs of the pass: every differently labelled pair where they are few, else
% those within search_reach times the reach of their anchor (IMPOSTOR_SEARCH). The batch
% passes keep them, block by block, where the blocks ran (PASS_BLOCK); the stochastic ones
% take them all here.
s.last_search = pass;
s.searches = s.searches + 1;
stochastic = strcmp(opts.method, 'stochastic');
if ~stochastic
  block_store('clear');
  s.key = block_store('key');
end
if s.complete
  pairs = differing_pairs(s.class_of);
  s.search = struct('pairs', pairs, 'count', size(pairs, 2), 'metric', s.Mz, 'reach', []);
  s.blocks = 1;
  if ~stochastic
    block_store('keep', s.key, 1, {{[], [], struct('pairs', uint32(pairs))}});
    s.search.pairs = [];
  end
  return
end
started = tic;
reach = opts.search_reach * s.reach;
plan = s.plan;
Y = s.Y;
progress = '';
if opts.verbose
  progress = 'impostor search';
end
s.blocks = size(plan.blocks, 2);
if ~stochastic
  key = s.key;
  [counts, clock, seconds] = run_blocks(@(j) pass_block(key, 'search', j, Y, reach, plan), ...
                                        s.blocks, s.pool, progress, key, mapped(s.L, s.Z));
  s.clock = kernel_clock(s.clock, clock);
  s.search_seconds = s.search_seconds + seconds;
  s.search = struct('pairs', [], 'count', sum([counts{:}]), 'metric', s.Mz, 'reach', reach);
  if opts.verbose
    fprintf('           impostor search: %d candidate pairs, %.2f s\n', s.search.count, ...
            toc(started));
  end
  return
end
% Blocks sent from workers or servers send their pairs as uint32, half the bytes.
narrow = s.pool.workers > 1 || ~isempty(s.pool.cluster);
[blocks, clock, seconds] = run_blocks(@(j) impostor_block(Y, reach, plan, j, narrow), ...
                                      size(plan.blocks, 2), s.pool, progress, '', mapped(s.L, s.Z));
s.clock = kernel_clock(s.clock, clock);
s.search_seconds = s.search_seconds + seconds;
% All pairs found from the anchors' side, then all from the other side, each in block order.
parts = [{}, blocks{:}];
if narrow
  parts = cellfun(@double, parts, 'UniformOutput', false);
end
blocks = [];
s.search = struct('pairs', [zeros(2, 0), parts{1:2:end}, parts{2:2:end}], 'metric', s.Mz, ...
                  'reach', reach);
s.search.count = size(s.search.pairs, 2);
if opts.verbose
  fprintf('           impostor search: %d candidate pairs, %.2f s\n', s.search.count, ...
          toc(started));
end
end

function s = choose_triplets(s, opts)
% The triplets within reach among the candidates (TRIPLETS_WITHIN), at the current metric.
[s.triplets, s.dc, s.clock] = triplets_within(s.Y, s.search.pairs, s.dt, s.k, opts.widen, ...
                                              s.reach, opts.block_pairs, ...
                                              strcmp(opts.method, 'stochastic'), s.clock);
s.triplet_count = numel(s.triplets.pair_of);
end

function s = record(s, pass, opts)
% The pass in the history and on the screen, the validation's measurement, and the stop: by the
% validation's patience, the loss's tolerance or the pass limit.
elapsed = toc(s.started);
map = s.L ./ s.spread';
s.history(pass) = struct('loss', s.loss, 'active', s.active, ...
                         'triplets', s.triplet_count, 'searched', s.searched, ...
                         'seconds', elapsed, 'map', map, 'validation', NaN);
if opts.verbose
  fprintf(['pass %3d   loss %10.4f   active triplets %8d   elapsed %8.2f s', ...
           '   remaining at most %8.2f s\n'], pass, s.loss, s.active, elapsed, ...
          elapsed / pass * (opts.passes - pass));
end
if ~isempty(s.validated) && mod(pass, opts.validation_every) == 0
  s = validate(s, s.L);
  accuracy = s.accuracy;
  s.history(pass).validation = accuracy;
  if accuracy > s.best.accuracy
    s.best = struct('pass', pass, 'L', s.L, 'accuracy', accuracy);
    s.unbettered = 0;
  else
    s.unbettered = s.unbettered + 1;
  end
  if opts.verbose
    fprintf('           leave-one-out accuracy of %d points %6.2f%%   best %6.2f%% (pass %d)\n', ...
            numel(s.validated), 100 * accuracy, 100 * s.best.accuracy, s.best.pass);
  end
  if s.unbettered >= opts.validation_patience
    s.stopped = 'validation';
    return
  end
end
previous = [s.history(max(pass - 1, 1)).loss];
if pass > 1 && abs(s.loss - previous) < opts.tolerance * previous
  s.calm = s.calm + 1;
else
  s.calm = 0;
end
if s.calm >= 3
  s.stopped = 'tolerance';
elseif pass == opts.passes
  s.stopped = 'passes';
end
end

function [M, info] = result(s)
% The metric kept (the validation's best, or the last; or one metric per class) over the raw
% features, and the report.
if isempty(s.validated) && ~s.chosen.per_class
  s.best = struct('pass', numel(s.history), 'L', s.L, 'accuracy', NaN);
end
if isempty(s.stopped)
  s.stopped = 'passes';
end
map = s.best.L ./ s.spread';
M = zeros(size(map, 2), size(map, 2), size(map, 3));
for c = 1:size(map, 3)
  M(:, :, c) = map(:, :, c)' * map(:, :, c);
end
info = struct('map', map, 'history', {s.history}, 'passes', numel(s.history), ...
              'stopped', s.stopped, 'best_pass', s.best.pass, 'validation', s.best.accuracy, ...
              'start_map', s.start_map, 'start_validation', s.start_validation, ...
              'searches', s.searches, 'candidates', s.search.count, ...
              'targets', s.targets, 'chosen', s.chosen, 'kernel_seconds', s.clock, ...
              'search_seconds', s.search_seconds);
end

function s = validate(s, L)
% The leave-one-out k-NN accuracy of the validation's points under the map L.
[winner, clock] = nearest_classes(L, s.Z, s.class_of, max(s.class_of), [], s.k, s.validated, ...
                                  s.pool);
s.accuracy = mean(winner == s.class_of(s.validated));
s.clock = kernel_clock(s.clock, clock);
end

function s = moved(s, dt, opts)
% The state after the metric has moved: the target distances DT and each anchor's reach, that of
% its farthest target, within which its triplets are taken.
s.dt = dt;
s.reach = opts.widen * (max(reshape(dt, s.k, s.n), [], 1) + 1);
end

function [targets, clock, seconds] = target_neighbours(Y, class_of, k, pool)
% The k nearest points of the same class of every point: each class's members against
% themselves, all classes in one search (NEAREST_GROUPS); SECONDS the time it took here.
started = tic;
C = max(class_of);
members = arrayfun(@(c) find(class_of == c), 1:C, 'UniformOutput', false);
% Each class's points twice, as references and as queries, each query left out as itself.
columns = cellfun(@(i) [i, i], members, 'UniformOutput', false);
own = cellfun(@(i) 1:numel(i), members, 'UniformOutput', false);
[found, clock] = nearest_groups(1, Y, columns, [], cellfun(@numel, members), own, k, pool);
targets = zeros(k, size(Y, 2));
for c = 1:C
  targets(:, members{c}) = reshape(members{c}(found{c}(1:k, :)), k, []);
end
seconds = toc(started);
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

function s = batch_pass(s, opts, choose)
% One gradient step on the objective over the current triplets (chosen again where CHOOSE),
% its length adapted: the step is cut until the loss goes down, and lengthened after each step
% that succeeds at once. The triplets' sums are the blocks' (PASS_BLOCK), added in block order.
[d, n] = size(s.Z);
mu = opts.mu;
block = gradient_block(s.key, s.Y, s.dt, s.reach, s.targets, s.Z, s.plan, opts.widen, ...
                       opts.block_pairs, choose);
[parts, clock] = run_blocks(block, s.blocks, s.pool, '', s.key, mapped(s.L, s.Z));
s.clock = kernel_clock(s.clock, clock);
sums = [0, 0, 0];
G_triplets = zeros(d);
for j = 1:s.blocks
  sums = sums + parts{j}{1};
  if ~isempty(parts{j}{2})
    G_triplets = G_triplets + parts{j}{2};
  end
end
parts = [];
s.loss = ((1 - mu) * sum(s.dt) + mu * sums(1)) / n;
s.active = sums(2);
s.triplet_count = sums(3);
G = ((1 - mu) * s.G_pull - mu * G_triplets) / n;
relative = norm(s.Mz, 'fro') / max(norm(G, 'fro'), realmin);
for attempt = 1:20
  [M_try, L_try] = psd_projection(s.Mz - s.step * relative * G);
  Y_try = L_try * s.Z;
  [s.clock, dt_try] = kernel_clock(s.clock, 'pair_sqnorms', Y_try, s.Pt);
  dt_try = dt_try';
  [hinges, clock] = run_blocks(loss_block(s.key, Y_try, dt_try), s.blocks, s.pool, '', s.key, ...
                               mapped(L_try, s.Z));
  s.clock = kernel_clock(s.clock, clock);
  hinge_try = 0;
  for j = 1:s.blocks
    hinge_try = hinge_try + hinges{j};
  end
  if ((1 - mu) * sum(dt_try) + mu * hinge_try) / n < s.loss
    s.Mz = M_try;
    s.L = L_try;
    s.Y = Y_try;
    s = moved(s, dt_try, opts);
    if attempt == 1
      s.step = min(s.step * 1.25, opts.max_step);
    end
    return
  end
  s.step = s.step / 2;
end
end

function made = mapped(L, Z)
% How servers that hold Z make the blocks' mapped points Y = L * Z themselves (RUN_BLOCKS).
made = struct('name', 'Y', 'make', 'mtimes', 'inputs', {{L, Z}}, 'checked', true);
end

function block = gradient_block(key, Y, dt, reach, targets, Z, plan, widen, block_pairs, choose)
% The gradient step of PASS_BLOCK as a block function. (The blocks' variables have the same
% names in every step, so that servers are sent only what changed: RUN_BLOCKS.)
block = @(j) pass_block(key, 'gradient', j, Y, dt, reach, targets, Z, plan, widen, ...
                        block_pairs, choose);
end

function block = loss_block(key, Y, dt)
% The loss step of PASS_BLOCK as a block function.
block = @(j) pass_block(key, 'loss', j, Y, dt);
end

function s = stochastic_pass(s, opts)
% One pass of stochastic sub-gradient steps over the current triplets, in a random order.
% Its loss is the plain hinge it descends, max(0, 1 + d(i, j) - d(i, l)), over all triplets
% of every anchor (those with a positive hinge are all within reach), per point.
pair_of = s.triplets.pair_of;
target_of = s.triplets.target_of;
hinge = 1 + s.dt(target_of) - s.dc(pair_of);
s.loss = sum(hinge(hinge > 0)) / s.n;
s.active = nnz(hinge > 0);
steps_of = [s.triplets.pairs(1, :); s.Pt(2, target_of); s.triplets.pairs(2, :)];
T = size(steps_of, 2);
[s.clock, Mz] = kernel_clock(s.clock, 'metric_triplet_update', s.Z, steps_of, s.Mz, ...
                             zeros(size(s.Z, 1), T), randperm(T), s.steps, opts.lambda);
s.steps = s.steps + T;
[s.Mz, s.L] = psd_projection(Mz);
s.Y = s.L * s.Z;
[s.clock, dt] = kernel_clock(s.clock, 'pair_sqnorms', s.Y, s.Pt);
s = moved(s, dt', opts);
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
