function benchmark_kernels(repeats)
%BENCHMARK_KERNELS Times every kernel beside the plain Octave way of doing the same job.
%   BENCHMARK_KERNELS runs each of the fifteen kernels and a vectorised Octave form of the same
%   job (loops only where Octave has nothing better) at toolbox sizes, and prints one table row
%   per kernel and size: the time per unit of work of the kernel and of the Octave form, their
%   ratio (Octave time / kernel time, so above 1 the kernel is faster), and whether the Octave
%   form gives the same bits as the kernel (all outputs, compared as bit patterns: -0 differs
%   from +0, a NaN equals only the same NaN). The Octave forms are listed after the table.
%
%   BENCHMARK_KERNELS(REPEATS) times each row REPEATS times (default 5), each time on fresh
%   random inputs made outside the timed region, and reports the median. The kernels must be on
%   the path; scripts/benchmark_octave.sh builds them, pins Octave to one core and runs this.

if nargin < 1
  repeats = 5;
end
rand('state', 1);
randn('state', 1);
cases = benchmark_cases();
started = tic;

fprintf('Date: %s. CPU: %s. Octave %s, %d repeats on fresh random inputs, median time.\n\n', ...
        datestr(now, 'yyyy-mm-dd'), cpu_name(), version(), repeats);
fprintf('| kernel | size | unit | kernel ns/unit | Octave ns/unit | Octave / kernel | same bits |\n');
fprintf('|---|---|---|---:|---:|---:|---|\n');
for c = 1:numel(cases)
  one = cases{c};
  kernel_seconds = zeros(repeats, 1);
  octave_seconds = zeros(repeats, 1);
  same = true;
  for r = 1:repeats
    inputs = one.make();
    timer = tic;
    kernel_outputs = one.kernel(inputs{:});
    kernel_seconds(r) = toc(timer);
    timer = tic;
    octave_outputs = one.octave(inputs{:});
    octave_seconds(r) = toc(timer);
    same = same && same_bits(kernel_outputs, octave_outputs);
    clear inputs kernel_outputs octave_outputs;
  end
  kernel_ns = 1e9 * median(kernel_seconds) / one.units;
  octave_ns = 1e9 * median(octave_seconds) / one.units;
  answers = {'no', 'yes'};
  fprintf('| `%s` | %s | %s | %s | %s | %.2f | %s |\n', one.name, one.size, one.unit, ...
          format_ns(kernel_ns), format_ns(octave_ns), octave_ns / kernel_ns, answers{same + 1});
end

fprintf('\nOctave forms (X data matrix, P pair matrix, t thresholds, w weights, m margins):\n');
listed = {};
for c = 1:numel(cases)
  if ~any(strcmp(listed, cases{c}.name))
    listed{end + 1} = cases{c}.name;
    fprintf('- `%s`: %s\n', cases{c}.name, cases{c}.form);
  end
end
fprintf('\nTotal time %.0f s.\n', toc(started));
end

% ---------------------------------------------------------------------------------------------
% The rows of the table: for each, the size, the unit of work and its count, a maker of fresh
% inputs, the kernel call and the Octave form, both returning their outputs in a cell.

function cases = benchmark_cases()
cases = {};
distance_form = 'sum((X(:, P(1, :)) - X(:, P(2, :))).^2, 1)''';
% Pair distances: N = 1e3 columns fit in cache, N = 1e5 do not.
pair_sizes = [10 1e3 1e6; 50 1e3 2e5; 50 1e5 2e5; 200 1e3 1e5];
for s = 1:size(pair_sizes, 1)
  [M, N, K] = deal(pair_sizes(s, 1), pair_sizes(s, 2), pair_sizes(s, 3));
  cases{end + 1} = row('pair_sqnorms', pair_size(M, N, K, 'pairs'), 'pair', K, ...
                       @() pair_inputs(M, N, K, false), @(X, P) {pair_sqnorms(X, P)}, ...
                       @(X, P) {plain_sqnorms(X, P)}, distance_form);
end
for s = 1:3
  [M, N, K] = deal(pair_sizes(s, 1), pair_sizes(s, 2), pair_sizes(s, 3));
  cases{end + 1} = row('pair_sqnorms_capped', pair_size(M, N, K, 'pairs'), 'pair', K, ...
                       @() pair_inputs(M, N, K, true), @(X, P, t) {pair_sqnorms_capped(X, P, t)}, ...
                       @(X, P, t) {plain_sqnorms(X, P)}, ...
                       [distance_form ' (the full distances; differs where the kernel stops early)']);
end

n = 1e6;
margin_size = '1e6 margins in [-1, 2]';
hinge_form = ['lin = m <= 0; quad = m > 0 & m < 1; terms = zeros(size(m)); ' ...
              'terms(lin) = 0.5 - m(lin); u = 1 - m(quad); terms(quad) = u .* (u * 0.5); L = sum(terms)'];
cases{end + 1} = row('margin_loss', margin_size, 'margin', n, @() {3 * rand(n, 1) - 1}, ...
                     @(m) {margin_loss(m)}, @(m) {plain_hinge(m)}, hinge_form);
cases{end + 1} = row('margin_loss_split', margin_size, 'margin', n, @() {3 * rand(1, n) - 1}, ...
                     @run_margin_loss_split, @plain_margin_loss_split, ...
                     'the loss as for `margin_loss`, weights W(lin) = 1, W(quad) = 1 - m(quad), slopes S(lin) = -1, S(quad) = m(quad) - 1');
cases{end + 1} = row('margin_loss_slopes', margin_size, 'margin', n, @() {3 * rand(1, n) - 1}, ...
                     @run_margin_loss_slopes, @plain_margin_loss_slopes, ...
                     'the loss as for `margin_loss`, weights W(lin) = 1, W(quad) = 1 - m(quad)');
for s = 1:2
  [M, N, K] = deal(pair_sizes(s, 1), pair_sizes(s, 2), pair_sizes(s, 3));
  cases{end + 1} = row('pair_margin_loss', pair_size(M, N, K, 'pairs'), 'pair', K, ...
                       @() pair_inputs(M, N, K, true), @(X, P, t) {pair_margin_loss(X, P, t)}, ...
                       @(X, P, t) {plain_hinge(plain_sqnorms(X, P) - t)}, ...
                       ['m = ' distance_form ' - t, then the loss as for `margin_loss`']);
end
[M, N, K] = deal(50, 1e3, 2e5);
cases{end + 1} = row('pair_margin_loss_slopes', [pair_size(M, N, K, 'pairs') ', 3 groups'], 'pair', K, ...
                     @() grouped_pair_inputs(M, N, K, 3), @run_pair_margin_loss_slopes, ...
                     @plain_pair_margin_loss_slopes, ...
                     ['m as for `pair_margin_loss`; W = zeros(K, k), S = zeros(K, k), the weights ' ...
                      'put with sub2ind at the groups of the pairs with m < 1, the slopes into S(:, c)']);

% Rank-one sums over 2e4 triplets or pairs: with 1e5 and more, the temporaries of the Octave form
% outgrow the caches and it takes up to twice as long per unit, which would flatter the kernels.
rank1_sizes = [10 1e3 2e4; 50 1e3 2e4; 200 1e3 2e4];
for s = 1:size(rank1_sizes, 1)
  [M, N, T] = deal(rank1_sizes(s, 1), rank1_sizes(s, 2), rank1_sizes(s, 3));
  cases{end + 1} = row('triplet_rank1_sum', pair_size(M, N, T, 'triplets'), 'triplet', T, ...
                       @() triplet_inputs(M, N, T), @(X, R, w) {triplet_rank1_sum(X, R, w)}, ...
                       @plain_triplet_rank1_sum, ...
                       ['B = X(:, R(1, :)) - X(:, R(2, :)), C = X(:, R(1, :)) - X(:, R(3, :)), ' ...
                        'Bs = B .* sqrt(w), Cs = C .* sqrt(w), S = Cs * Cs'' - Bs * Bs'', S(:)''']);
end
for s = 1:size(rank1_sizes, 1)
  [M, N, K] = deal(rank1_sizes(s, 1), rank1_sizes(s, 2), rank1_sizes(s, 3));
  cases{end + 1} = row('link_rank1_sum', pair_size(M, N, K, 'pairs'), 'pair', K, ...
                       @() link_inputs(M, N, K, false), @(X, P, w) {link_rank1_sum(X, P, w)}, ...
                       @plain_link_rank1_sum, ...
                       'Bs = (X(:, P(1, :)) - X(:, P(2, :))) .* sqrt(w(P(1, :))), S = Bs * Bs'', S(:)''');
end
for s = 1:2
  [M, N, K] = deal(pair_sizes(s, 1), pair_sizes(s, 2), pair_sizes(s, 3));
  cases{end + 1} = row('link_scaled_sqnorms', pair_size(M, N, K, 'pairs'), 'pair', K, ...
                       @() link_inputs(M, N, K, true), @(X, I, J, w) {link_scaled_sqnorms(X, I, J, w)}, ...
                       @plain_link_scaled_sqnorms, ...
                       'D = X(:, I) - X(:, J), sum((w(I) .* D) .* D, 1)''');
end

[d, N, T] = deal(50, 1e3, 1e4);
cases{end + 1} = row('metric_triplet_update', sprintf('d = %d, N = %s, %s steps', d, ...
                     short_number(N), short_number(T)), 'step', T, ...
                     @() update_inputs(d, N, T), @(varargin) {metric_triplet_update(varargin{:})}, ...
                     @plain_metric_triplet_update, ...
                     ['a loop over the steps: a = xi - (xj + p), b = xi - xk, if a'' * W * a + 1 >= ' ...
                      'b'' * W * b, W = (1 - eta) * W - (lambda * eta) * (a * a'' - b * b'')']);

[M, N, k] = deal(1e4, 1e3, 3);
cases{end + 1} = row('k_lowest', sprintf('M = %s, N = %s, k = %d', short_number(M), ...
                     short_number(N), k), 'element', M * N, @() {rand(M, N), k}, ...
                     @run_k_lowest, @plain_k_lowest, ...
                     ['k passes of [v, r] = min(A, [], 1), each setting the found entries to Inf ' ...
                      '(ten times faster here than [V, R] = sort(A, 1) and V(1:k, :), R(1:k, :))']);

% Overshoot sums: anchor matrix 100 x 1e3, 20 anchor rows, 1000 values per value column.
[MA, NA, MB, L] = deal(100, 1e3, 1000, 20);
overshoot_size = sprintf('%d x %s anchors, %d values, %d rows', MA, short_number(NA), MB, L);
cases{end + 1} = row('overshoot_columnwise', overshoot_size, 'comparison', NA * L * MB, ...
                     @() {rand(MA, NA), rand(MB, NA), randi(MA, 1, L)}, ...
                     @(A, B, r) {overshoot_columnwise(A, B, r)}, @plain_overshoot_columnwise, ...
                     'a loop over the anchor rows: T = T + sum(max(B - A(r(j), :), 0), 1)');
cases{end + 1} = row('overshoot_anchorwise', overshoot_size, 'comparison', NA * L * MB, ...
                     @() {rand(MA, NA), rand(MB, L), randi(MA, 1, L)}, ...
                     @(A, B, r) {overshoot_anchorwise(A, B, r)}, @plain_overshoot_anchorwise, ...
                     'a loop over the anchor rows: T = T + sum(max(B(:, j) - A(r(j), :), 0), 1)');

n = 1e6;
cases{end + 1} = row('bin_totals', '1e6 values, 10 bins', 'value', n, ...
                     @() {randn(n, 1), randi(10, n, 1), 10}, @(v, b, B) {bin_totals(v, b, B)}, ...
                     @(v, b, B) {accumarray(b, v, [B 1])}, 'accumarray(bins, v, [B 1])');
end

function one = row(name, size_text, unit, units, make, kernel, octave, form)
one = struct('name', name, 'size', size_text, 'unit', unit, 'units', units, 'make', make, ...
             'kernel', kernel, 'octave', octave, 'form', form);
end

% ---------------------------------------------------------------------------------------------
% Inputs. Data are standard normal; indices are uniform over the columns.

function inputs = pair_inputs(M, N, K, with_thresholds)
X = randn(M, N);
P = randi(N, 2, K);
inputs = {X, P};
if with_thresholds
  inputs{3} = pair_thresholds(X, P);
end
end

% Thresholds of the pairs: each pair's own distance times a random factor in [0.5, 1.5], so
% about half the pairs lie within their bound and half beyond it, stopping part of the way.
function t = pair_thresholds(X, P)
t = pair_sqnorms(X, P) .* (0.5 + rand(size(P, 2), 1));
end

function inputs = grouped_pair_inputs(M, N, K, k)
inputs = pair_inputs(M, N, K, true);
inputs(4:6) = {randi(k, K, 1), 2, k};
end

% Triplet weights are hinge weights, in [0, 1].
function inputs = triplet_inputs(M, N, T)
inputs = {randn(M, N), randi(N, 3, T), rand(1, T)};
end

% Pairs as a pair matrix, or (split) as two index vectors; one weight in [0, 1] per point.
function inputs = link_inputs(M, N, K, split)
P = randi(N, 2, K);
if split
  inputs = {randn(M, N), P(1, :), P(2, :), rand(1, N)};
else
  inputs = {randn(M, N), P, rand(1, N)};
end
end

% A pass over T random triplets of N points in d dimensions, from the identity metric, with step
% offset T and lambda 1: about half the steps update the metric.
function inputs = update_inputs(d, N, T)
inputs = {randn(d, N), randi(N, 3, T), eye(d), 0.1 * randn(d, T), randperm(T), T, 1};
end

% ---------------------------------------------------------------------------------------------
% Kernels with more than one output.

function out = run_margin_loss_split(m)
[L, W, S] = margin_loss_split(m);
out = {L, W, S};
end

function out = run_margin_loss_slopes(m)
[L, W] = margin_loss_slopes(m);
out = {L, W};
end

function out = run_pair_margin_loss_slopes(X, P, t, g, c, k)
[L, W, S] = pair_margin_loss_slopes(X, P, t, g, c, k);
out = {L, W, S};
end

function out = run_k_lowest(A, k)
[V, R] = k_lowest(A, k);
out = {V, R};
end

% ---------------------------------------------------------------------------------------------
% The plain Octave forms.

function D = plain_sqnorms(X, P)
D = sum((X(:, P(1, :)) - X(:, P(2, :))).^2, 1)';
end

% The smoothed hinge loss, its terms summed in margin order (flat margins add +0).
function L = plain_hinge(m)
lin = m <= 0;
quad = m > 0 & m < 1;
terms = zeros(size(m));
terms(lin) = 0.5 - m(lin);
u = 1 - m(quad);
terms(quad) = u .* (u * 0.5);
L = sum(terms);
end

function out = plain_margin_loss_split(m)
m = m(:);
lin = m <= 0;
quad = m > 0 & m < 1;
W = zeros(size(m));
S = zeros(size(m));
W(lin) = 1;
W(quad) = 1 - m(quad);
S(lin) = -1;
S(quad) = m(quad) - 1;
out = {plain_hinge(m), W, S};
end

function out = plain_margin_loss_slopes(m)
m = m(:);
W = zeros(size(m));
W(m <= 0) = 1;
quad = m > 0 & m < 1;
W(quad) = 1 - m(quad);
out = {plain_hinge(m), W};
end

function out = plain_pair_margin_loss_slopes(X, P, t, g, c, k)
m = plain_sqnorms(X, P) - t;
K = numel(m);
lin = m <= 0;
quad = m > 0 & m < 1;
w = zeros(K, 1);
s = zeros(K, 1);
w(lin) = 1;
w(quad) = 1 - m(quad);
s(lin) = -1;
s(quad) = m(quad) - 1;
active = find(lin | quad);
W = zeros(K, k);
W(sub2ind([K k], active, g(active))) = w(active);
S = zeros(K, k);
S(:, c) = s;
out = {plain_hinge(m), W, S};
end

function out = plain_triplet_rank1_sum(X, R, w)
A = X(:, R(1, :));
root = sqrt(w);
Bs = (A - X(:, R(2, :))) .* root;
Cs = (A - X(:, R(3, :))) .* root;
S = Cs * Cs' - Bs * Bs';
out = {S(:)'};
end

function out = plain_link_rank1_sum(X, P, w)
Bs = (X(:, P(1, :)) - X(:, P(2, :))) .* sqrt(w(P(1, :)));
S = Bs * Bs';
out = {S(:)'};
end

function out = plain_link_scaled_sqnorms(X, I, J, w)
D = X(:, I) - X(:, J);
out = {sum((w(I) .* D) .* D, 1)'};
end

function out = plain_metric_triplet_update(X, R, W, Pm, order, t0, lambda)
for t = 1:numel(order)
  p = order(t);
  xi = X(:, R(1, p));
  a = xi - (X(:, R(2, p)) + Pm(:, p));
  b = xi - X(:, R(3, p));
  if a' * W * a + 1 >= b' * W * b
    eta = 1 / (lambda * (t0 + t));
    W = (1 - eta) * W - (lambda * eta) * (a * a' - b * b');
  end
end
out = {W};
end

% For a small k, k passes of min are much faster than a sort of every column.
function out = plain_k_lowest(A, k)
N = size(A, 2);
V = zeros(k, N);
R = zeros(k, N);
for j = 1:k
  [V(j, :), R(j, :)] = min(A, [], 1);
  A(sub2ind(size(A), R(j, :), 1:N)) = Inf;
end
out = {V, R};
end

function out = plain_overshoot_columnwise(A, B, r)
T = zeros(1, size(A, 2));
for j = 1:numel(r)
  T = T + sum(max(B - A(r(j), :), 0), 1);
end
out = {T};
end

function out = plain_overshoot_anchorwise(A, B, r)
T = zeros(1, size(A, 2));
for j = 1:numel(r)
  T = T + sum(max(B(:, j) - A(r(j), :), 0), 1);
end
out = {T};
end

% ---------------------------------------------------------------------------------------------
% Helpers.

% Every output the same size and the same bit patterns.
function same = same_bits(a, b)
same = numel(a) == numel(b);
for i = 1:min(numel(a), numel(b))
  same = same && isequal(size(a{i}), size(b{i})) && ...
         isequal(typecast(double(a{i}(:)), 'uint64'), typecast(double(b{i}(:)), 'uint64'));
end
end

function text = pair_size(M, N, count, what)
text = sprintf('M = %d, N = %s, %s %s', M, short_number(N), short_number(count), what);
end

% 1000 as 1e3, 200000 as 2e5; other numbers as they are.
function text = short_number(x)
e = floor(log10(x));
if x >= 1000 && mod(x, 10^e) == 0
  text = sprintf('%de%d', x / 10^e, e);
else
  text = sprintf('%d', x);
end
end

function text = format_ns(ns)
if ns >= 100
  text = sprintf('%.0f', ns);
elseif ns >= 10
  text = sprintf('%.1f', ns);
else
  text = sprintf('%.2f', ns);
end
end

function name = cpu_name()
name = 'unknown';
fid = fopen('/proc/cpuinfo', 'r');
if fid < 0
  return;
end
line = fgetl(fid);
while ischar(line)
  if strncmp(line, 'model name', 10)
    name = strtrim(line(find(line == ':', 1) + 1:end));
    break;
  end
  line = fgetl(fid);
end
fclose(fid);
end
