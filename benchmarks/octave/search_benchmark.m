function search_benchmark(n, folder)
%SEARCH_BENCHMARK Times one impostor search on Fashion-MNIST, the old way and within_block's.
%   SEARCH_BENCHMARK runs one impostor search of the learner over all 60,000 Fashion-MNIST
%   training images, projected on their 50 leading principal components as FASHION_DEMO does,
%   at the learner's first metric for that demo (the within-class start, its target
%   neighbours and its reaches: widen 1.2, search_reach 1.2, the mean squared distance to a
%   target neighbour scaled to 1). The blocks are those of the learner's search plan
%   (2^20 pairs a block: 1024 anchors of one class against 1024 points of later classes).
%   Each block is searched both ways, the two taking turns at going first:
%     - the way the learner searched before within_block: PAIR_SQNORMS_CAPPED on every pair
%       of the block, with the pair matrix of each shape of block made before the timing (the
%       learner keeps them from one search to the next);
%     - WITHIN_BLOCK (toolbox/learner/private): a blocked product in single precision rules
%       out the pairs that cannot be within reach, and the kernel decides on the rest.
%   It checks that both give the same pairs in the same order, block by block, and prints the
%   seconds per search, the nanoseconds per pair of the block, their ratio, the fraction of
%   the pairs left to the kernel by the filter, and the floating-point limits of the product:
%   its multiply-adds per pair (d + 1) over the core's rate, measured in the same run with a
%   square product of 3000 x 3000 matrices (dgemm, and sgemm for the single product used).
%
%   SEARCH_BENCHMARK(N) takes N random training images instead (a fixed draw), e.g. 10000
%   for a quick run. SEARCH_BENCHMARK(N, FOLDER) reads the data from FOLDER (default: that
%   of LOAD_FASHION_MNIST).
%
%   Run it on one core with BLAS on one thread, with the kernels, examples and this folder on
%   the path as absolute folders (reading the data changes the current folder for a moment),
%   from the top of the project (docs/benchmarks.md):
%      OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 taskset -c 14 octave-cli --no-init-file \
%        --no-history --quiet --eval "addpath(fullfile(pwd, 'build', 'octave'), \
%        fullfile(pwd, 'examples'), fullfile(pwd, 'benchmarks', 'octave')); search_benchmark"

if nargin < 1 || isempty(n)
  n = 60000;
end
if nargin < 2
  folder = [];
end
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, '..', '..', 'toolbox', 'learner', 'private'));
started = tic;

[X, labels] = load_fashion_mnist(folder);
rand('state', 1);
if n < size(X, 2)
  chosen = sort(randperm(size(X, 2), n));
  X = X(:, chosen);
  labels = labels(chosen);
end
n = size(X, 2);
labels = labels(:)';
center = mean(X, 2);
[V, E] = eig(((X - center) * (X - center)') / n);
[~, order] = sort(diag(E), 'descend');
Z = V(:, order(1:50))' * (X - center);
X = [];
[~, ~, class_of] = unique(labels);
class_of = class_of(:)';
[Y, reach] = learner_start(Z, class_of);
d = size(Y, 1);
plan = search_plan(class_of, 2^20);  % the learner's own (toolbox/learner/private)
blocks = size(plan.blocks, 2);
anchors_of = @(j) plan.members{plan.blocks(1, j)}(plan.blocks(2, j):plan.blocks(3, j));
others_of = @(j) plan.later{plan.blocks(1, j)}(plan.blocks(4, j):plan.blocks(5, j));
prepared = toc(started);

old_seconds = 0;
new_seconds = 0;
pairs = 0;
tested = 0;
found = [0, 0];
same = true;
% The pair matrices of every shape of block, made before the timing: the learner keeps them
% from one search to the next.
shapes = unique([plan.blocks(5, :) - plan.blocks(4, :) + 1; ...
                 plan.blocks(3, :) - plan.blocks(2, :) + 1]', 'rows');
patterns = struct('m', {}, 'b', {}, 'P', {});
for s = 1:rows(shapes)
  patterns(s) = struct('m', shapes(s, 1), 'b', shapes(s, 2), ...
                       'P', pair_pattern(shapes(s, 1), shapes(s, 2)));
end
for j = 1:blocks
  anchors = anchors_of(j);
  others = others_of(j);
  for turn = 1:2
    if (turn == 1) == (mod(j, 2) == 1)
      timer = tic;
      [old, patterns] = old_within(Y, reach, anchors, others, patterns);
      old_seconds = old_seconds + toc(timer);
    else
      timer = tic;
      [new, survivors] = within_block(Y, reach, anchors, others);
      new_seconds = new_seconds + toc(timer);
    end
  end
  same = same && isequal(old, new{1});
  pairs = pairs + numel(anchors) * numel(others);
  tested = tested + survivors;
  found = found + [size(old{1}, 2), size(old{2}, 2)];
end
[dgemm_rate, sgemm_rate] = gemm_rates();

fprintf('Date: %s. CPU: %s. Octave %s. OPENBLAS_NUM_THREADS=%s.\n', ...
        datestr(now, 'yyyy-mm-dd'), cpu_name(), version(), getenv('OPENBLAS_NUM_THREADS'));
fprintf(['Fashion-MNIST: %d images, %d principal components, %d blocks, %.4g differently ', ...
         'labelled pairs; data, start and plan %.0f s.\n\n'], n, d, blocks, pairs, prepared);
fprintf('| search | s per search | ns per pair | old / new |\n');
fprintf('|---|---:|---:|---:|\n');
fprintf('| kernel on every pair (old) | %.2f | %.2f | 1 |\n', old_seconds, 1e9 * old_seconds / pairs);
fprintf('| within_block (new) | %.2f | %.2f | %.2f |\n', new_seconds, 1e9 * new_seconds / pairs, ...
        old_seconds / new_seconds);
answers = {'no', 'yes'};
fprintf('\nSame candidates, same order: %s.\n', answers{same + 1});
fprintf(['Pairs within the reach of their anchor: %d (%.2f%%), of their other point: %d ', ...
         '(%.2f%%); left to the kernel by the filter: %.2f%%.\n'], found(1), ...
        100 * found(1) / pairs, found(2), 100 * found(2) / pairs, 100 * tested / pairs);
fprintf(['Core rate: dgemm %.1f G multiply-adds/s, sgemm %.1f G multiply-adds/s; the filter''s ', ...
         '%d multiply-adds a pair take at least %.2f ns in double, %.2f ns in single.\n'], ...
        dgemm_rate / 1e9, sgemm_rate / 1e9, d + 1, 1e9 * (d + 1) / dgemm_rate, ...
        1e9 * (d + 1) / sgemm_rate);
fprintf('Total time %.0f s.\n', toc(started));
if ~same
  error('search_benchmark:differ', 'search_benchmark: the two searches found different pairs');
end
end

% ---------------------------------------------------------------------------------------------

function [Y, reach] = learner_start(Z, class_of)
% The points and reaches of the learner's first search for FASHION_DEMO: the map of the
% regularised inverse within-class covariance (within = 1), the 3 nearest points of the same
% class under it, all scaled so that the mean squared distance to them is 1, and the reach
% 1.2 * 1.2 * (farthest of the three + 1).
d = size(Z, 1);
S = zeros(d);
for c = 1:max(class_of)
  members = Z(:, class_of == c);
  members = members - mean(members, 2);
  S = S + members * members';
end
[V, E] = eig((S + S') / (2 * size(Z, 2)));
[e, order] = sort(diag(E), 'ascend');
L = (1 ./ sqrt(e + mean(e))) .* V(:, order)';
Y = L * Z;
k = 3;
targets = zeros(k, size(Y, 2));
for c = 1:max(class_of)
  members = find(class_of == c);
  M = Y(:, members);
  norms = sum(M .^ 2, 1);
  for first = 1:1024:numel(members)
    queries = first:min(first + 1023, numel(members));
    D = norms' + norms(queries) - 2 * (M' * M(:, queries));
    D(queries + (0:numel(queries) - 1) * numel(members)) = Inf;
    targets(:, members(queries)) = k_lowest(D, k);
  end
end
scale = mean(targets(:));
Y = Y / sqrt(scale);
reach = 1.2 * 1.2 * (max(targets, [], 1) / scale + 1);
end

function [pairs, patterns] = old_within(Y, reach, anchors, others, patterns)
% The learner's block of the search before within_block: the kernel on every pair of the
% block (the anchors after the others in X: pair (a - 1) * m + l), its pair matrix kept for
% the next blocks of the same shape.
anchors = anchors(:);
others = others(:);
m = numel(others);
b = numel(anchors);
kept = find([patterns.m] == m & [patterns.b] == b, 1);
if isempty(kept)
  patterns(end + 1) = struct('m', m, 'b', b, 'P', pair_pattern(m, b));
  kept = numel(patterns);
end
reach_others = reach(others)';
reach_anchors = reach(anchors);
either = max(reach_others, reach_anchors);
D = pair_sqnorms_capped([Y(:, others), Y(:, anchors)], patterns(kept).P, either - 1);
near = find(reshape(D, m, b) < either);
a = ceil(near / m);
l = near - (a - 1) * m;
d_near = D(near);
forward = d_near < reshape(reach_anchors(a), [], 1);
backward = d_near < reshape(reach_others(l), [], 1);
pairs = {[anchors(a(forward))'; others(l(forward))'], ...
         [others(l(backward))'; anchors(a(backward))']};
end

function P = pair_pattern(m, b)
% The pairs (anchor a, other l) of a block of b anchors placed after m others, anchor first:
% column (a - 1) * m + l.
candidate = (1:m)';
candidate = reshape(candidate(:, ones(1, b)), 1, []);
P = [repelem(m + (1:b), m); candidate];
end

function [dgemm_rate, sgemm_rate] = gemm_rates()
% Multiply-adds per second of a 3000 x 3000 product, the best of three, in double and single.
s = 3000;
A = randn(s);
B = randn(s);
dgemm_rate = s ^ 3 / best_time(@() A * B);
A = single(A);
B = single(B);
sgemm_rate = s ^ 3 / best_time(@() A * B);
end

function seconds = best_time(f)
seconds = Inf;
for r = 1:3
  timer = tic;
  f();
  seconds = min(seconds, toc(timer));
end
end

function name = cpu_name()
name = 'unknown';
[status, text] = system('grep -m 1 "model name" /proc/cpuinfo 2>/dev/null');
if status == 0
  parts = strsplit(strtrim(text), ':');
  if numel(parts) >= 2
    name = strtrim(parts{end});
  end
end
end
