function results = learner_comparison(varargin)
%LEARNER_COMPARISON The learner's 3-NN accuracy against Euclidean metrics and scikit-learn's NCA.
%   LEARNER_COMPARISON() compares, on each data set, over S stratified splits
%   (two thirds of each class to learn from, the rest held out; split s drawn
%   with seed SEED + s), the held-out 3-nearest-neighbour accuracy of
%      Euclidean      the Euclidean metric on the raw features (map eye(d))
%      standardised   the Euclidean metric on the features divided by their
%                     standard deviation over the training points (a
%                     constant feature keeps its scale)
%      defaults       LEARN_METRIC(X, LABELS) with no options, INFO.map as
%                     the map (whatever its shape: KNN_ACCURACY takes a d' x d
%                     map and a d x d x C stack)
%      class metrics  CLASS_METRICS(X, LABELS); where its parameters have no
%                     defaults, CLASS_METRICS(X, LABELS, 0.03, 0.5) (the
%                     values FASHION_DEMO uses), and the form used is recorded
%      NCA            scikit-learn's NeighborhoodComponentsAnalysis with its
%                     default parameters after StandardScaler, fitted by
%                     benchmarks/nca_peer.py on the same training points and
%                     read back as one linear map
%   all scored by KNN_ACCURACY(MAP, X_TRAIN, Y_TRAIN, X_TEST, Y_TEST, 3), the
%   same classifier and tie rule for every method. Every map is made from the
%   training points of its split alone; the held-out accuracy is reported,
%   never used to choose anything. The fits of the defaults, of the class
%   metrics (tic/toc) and of NCA (the peer's time.perf_counter) are timed; for
%   a fit on one core start Octave with OPENBLAS_NUM_THREADS=1 and
%   OMP_NUM_THREADS=1 in its environment, as scripts/learner_comparison.sh
%   does (the peer inherits them).
%
%   The data sets are the CSV files of the folder OPTIONS.data (plain or
%   gzip; the features, then the class 0..C-1, one point a line; a header
%   line "count,features,names..." is skipped), then of the project's data
%   folder: wine, iris, digits, dna, vehicle, vowel, glass, sonar and
%   ionosphere. Last comes Fashion-MNIST (LOAD_FASHION_MNIST): a random
%   OPTIONS.fashion_n of its 60,000 training images, split as the others, each
%   split's points projected on the OPTIONS.fashion_dimensions leading
%   principal directions of its training points (as FASHION_DEMO does), every
%   method then working on those components.
%
%   It prints a table per data set when it is done and one of all at the
%   end, and writes after every data set the Markdown table OPTIONS.table
%   and beside it the numbers of every split: the same name with .mat
%   (RESULTS) and with _splits.csv. RESULTS.sets holds, per data set, the
%   accuracies (splits x methods, the methods in the order above), the fit
%   times (splits x 3: defaults, class metrics, NCA) and what was measured
%   where and how.
%
%   LEARNER_COMPARISON(NAME, VALUE, ...) or LEARNER_COMPARISON(OPTIONS), a
%   struct, replaces the defaults:
%      data            ../shared/data   folder of the data sets' files
%      sets            all nine         names of the data sets ({}: none)
%      splits          20               splits of each data set
%      seed            0                split s is drawn with seed seed + s
%      fraction        2/3              share of each class to learn from
%      fashion         true             also Fashion-MNIST
%      fashion_n       10000            its training images drawn
%      fashion_seed    1                seed of that draw
%      fashion_splits  3                its splits
%      fashion_dimensions 50            its principal directions
%      fashion_data    ''               folder of its IDX files ('': Debian's)
%      nca_seed        0                random_state of NCA
%      python          /usr/bin/python3 the Python with scikit-learn
%      table           build/learner_comparison/table.md
%      quick           false            true: wine and iris, 2 splits each,
%                                       no Fashion-MNIST (options given
%                                       explicitly still apply)
%      from            ''               .mat files of earlier runs (a name
%                                       or a cell of names): their data sets
%                                       are tabled again, nothing is measured
%
%   Needs the kernels and the learner on the path (build/octave) and the
%   examples (LOAD_FASHION_MNIST). See docs/learner_comparison.md.
%
%   See also LEARN_METRIC, CLASS_METRICS, KNN_ACCURACY, FASHION_DEMO.

root = fileparts(fileparts(mfilename('fullpath')));
rules = {'data', fullfile(fileparts(root), 'shared', 'data'), 'any';
        'sets', {'wine', 'iris', 'digits', 'dna', 'vehicle', 'vowel', 'glass', 'sonar', ...
                 'ionosphere'}, 'any';
        'splits', 20, 'count'; 'seed', 0, 'count0'; 'fraction', 2 / 3, 'weight';
        'fashion', true, 'flag'; 'fashion_n', 10000, 'count'; 'fashion_seed', 1, 'count0';
        'fashion_splits', 3, 'count'; 'fashion_dimensions', 50, 'count'; 'fashion_data', '', 'any';
        'nca_seed', 0, 'count0'; 'python', '/usr/bin/python3', 'any';
        'table', fullfile(root, 'build', 'learner_comparison', 'table.md'), 'any';
        'quick', false, 'flag'; 'from', '', 'any'};
opts = learner_options('learner_comparison', rules, varargin);
if opts.quick
  % Quick: other defaults, the options given still applying.
  rules(ismember(rules(:, 1), {'sets', 'splits', 'fashion'}), 2) = {{'wine', 'iris'}; 2; false};
  opts = learner_options('learner_comparison', rules, varargin);
end
[stem_folder, stem] = fileparts(opts.table);
[~, ~] = mkdir(stem_folder);
files = struct('table', opts.table, 'mat', fullfile(stem_folder, [stem '.mat']), ...
               'csv', fullfile(stem_folder, [stem '_splits.csv']));

if ~isempty(opts.from)
  sets = merge_runs(cellstr(opts.from));
  if isempty(sets)
    error('learner_comparison:noSets', 'learner_comparison: the runs hold no data set');
  end
  results = struct('sets', sets, 'files', files);
  report(sets, files);
  return
end

threads = getenv('OPENBLAS_NUM_THREADS');
if ~strcmp(threads, '1')
  warning('learner_comparison:threads', ['learner_comparison: OPENBLAS_NUM_THREADS is "%s", ' ...
          'not 1: the fit times are not those of one core'], threads);
end
setup = struct('k', 3, 'peer', fullfile(root, 'benchmarks', 'nca_peer.py'), ...
               'machine', machine_name(), 'code', code_version(root), ...
               'learner', which('learn_metric'), 'threads', threads);
started = tic;
sets = [];
names = cellstr(opts.sets);
if opts.fashion
  names{end + 1} = 'fashion';
end
if isempty(names)
  error('learner_comparison:noSets', 'learner_comparison: no data set to compare on');
end
for s = 1:numel(names)
  if strcmp(names{s}, 'fashion')
    data = load_fashion(opts);
    splits = opts.fashion_splits;
  else
    data = read_set(names{s}, {opts.data, fullfile(root, 'data')});
    splits = opts.splits;
  end
  fprintf('\n%s: %d points, %s features, %d classes, %d splits\n', data.name, ...
          size(data.X, 2), data.features, numel(unique(data.y)), splits);
  record = compare_on(data, opts.seed + (1:splits), opts, setup);
  print_set(record);
  if isempty(sets)
    sets = record;
  else
    sets(end + 1) = record;
  end
  write_files(sets, files);
end
fprintf('\nAll data sets (%.1f s):\n', toc(started));
report(sets, files);
results = struct('sets', sets, 'files', files);
end

function data = read_set(name, folders)
% A data set from the first folder that has its file, plain or gzip-compressed.
stem = name;
if strcmp(name, 'wine')
  stem = 'wine_data';
end
file = '';
for f = 1:numel(folders)
  candidates = fullfile(folders{f}, {[stem '.csv'], [stem '.csv.gz']});
  found = candidates(cellfun(@(c) exist(c, 'file') == 2, candidates));
  if ~isempty(found)
    file = found{1};
    break
  end
end
if isempty(file)
  error('learner_comparison:noData', 'learner_comparison: no %s.csv(.gz) in %s', stem, ...
        strjoin(folders, ', '));
end
source = file;
unpacked = '';
if numel(file) > 3 && strcmp(file(end - 2:end), '.gz')
  unpacked = tempname();
  mkdir(unpacked);
  unpacked_files = gunzip(file, unpacked);
  file = unpacked_files{1};
end
fid = fopen(file, 'r');
first = fgetl(fid);
fclose(fid);
has_header = any(isnan(str2double(strsplit(first, ','))));
values = dlmread(file, ',', double(has_header), 0);
if ~isempty(unpacked)
  confirm_recursive_rmdir(false, 'local');
  rmdir(unpacked, 's');
end
data = struct('name', name, 'source', source, 'X', values(:, 1:end - 1)', ...
              'y', values(:, end)', 'dimensions', 0, ...
              'features', sprintf('%d', size(values, 2) - 1));
end

function data = load_fashion(opts)
% A random fashion_n of the Fashion-MNIST training images, drawn without touching the caller's
% random state.
[X, y] = load_fashion_mnist(opts.fashion_data);
state = rng();
rng(opts.fashion_seed);
chosen = sort(randperm(size(X, 2), min(opts.fashion_n, size(X, 2))));
rng(state);
folder = opts.fashion_data;
if isempty(folder)
  folder = '/usr/share/datasets/fashion-mnist';
end
data = struct('name', 'fashion', 'source', sprintf('%s, %d training images (seed %d)', ...
                                                   folder, numel(chosen), opts.fashion_seed), ...
              'X', X(:, chosen), 'y', double(reshape(y(chosen), 1, [])), ...
              'dimensions', opts.fashion_dimensions, ...
              'features', sprintf('%d pixels, %d PCA', size(X, 1), opts.fashion_dimensions));
end

function record = compare_on(data, seeds, opts, setup)
% Every method on every split of one data set.
S = numel(seeds);
method_names = {'Euclidean', 'standardised', 'defaults', 'class metrics', 'NCA'};
accuracy = zeros(S, numel(method_names));
seconds = zeros(S, 3);
forms = cell(S, 1);
map_sizes = cell(S, 1);
n_train = zeros(S, 1);
splits = struct('X_train', cell(S, 1), 'y_train', [], 'X_test', [], 'y_test', []);

% The training and held-out points of every split, the training points handed to the peer.
exchange = tempname();
mkdir(exchange);
cleanup = onCleanup(@() remove_folder(exchange));
for s = 1:S
  learn = stratified_split(data.y, opts.fraction, seeds(s));
  X_train = data.X(:, learn);
  X_test = data.X(:, ~learn);
  if data.dimensions > 0
    [X_train, X_test] = principal_components(X_train, X_test, data.dimensions);
  end
  splits(s) = struct('X_train', X_train, 'y_train', data.y(learn), 'X_test', X_test, ...
                     'y_test', data.y(~learn));
  n_train(s) = nnz(learn);
  stem = fullfile(exchange, sprintf('split_%03d', s));
  write_matrix([stem '_X.bin'], X_train');
  write_matrix([stem '_y.bin'], data.y(learn)');
end

% The peer: one Python process for all the splits.
command = sprintf('"%s" "%s" "%s" %d %d', opts.python, setup.peer, exchange, S, opts.nca_seed);
status = system(command);
if status ~= 0
  error('learner_comparison:peer', 'learner_comparison: the peer failed (exit %d): %s', ...
        status, command);
end
fits = dlmread(fullfile(exchange, 'fit_seconds.csv'), ',', 1, 0);
peer = strtrim(fileread(fullfile(exchange, 'peer.txt')));
seconds(:, 3) = fits(:, 2);

k = setup.k;
for s = 1:S
  sp = splits(s);
  d = size(sp.X_train, 1);
  accuracy(s, 1) = knn_accuracy(eye(d), sp.X_train, sp.y_train, sp.X_test, sp.y_test, k);
  spread = std(sp.X_train, 0, 2);
  spread(spread == 0) = 1;
  accuracy(s, 2) = knn_accuracy(diag(1 ./ spread), sp.X_train, sp.y_train, sp.X_test, ...
                                sp.y_test, k);
  started = tic;
  [~, info] = learn_metric(sp.X_train, sp.y_train);
  seconds(s, 1) = toc(started);
  map_sizes{s} = strjoin(arrayfun(@num2str, size(info.map), 'UniformOutput', false), 'x');
  accuracy(s, 3) = knn_accuracy(info.map, sp.X_train, sp.y_train, sp.X_test, sp.y_test, k);
  [maps, forms{s}, seconds(s, 2)] = class_maps(sp.X_train, sp.y_train);
  accuracy(s, 4) = knn_accuracy(maps, sp.X_train, sp.y_train, sp.X_test, sp.y_test, k);
  A = read_matrix(fullfile(exchange, sprintf('split_%03d_A.bin', s)));
  if size(A, 2) ~= d
    error('learner_comparison:peerMap', ...
          'learner_comparison: the peer''s map is %d x %d for %d features', size(A, 1), ...
          size(A, 2), d);
  end
  accuracy(s, 5) = knn_accuracy(A, sp.X_train, sp.y_train, sp.X_test, sp.y_test, k);
  fprintf('  split %2d (seed %d): %s  fits %.2f s, %.2f s, %.2f s\n', s, seeds(s), ...
          sprintf('%6.2f%% ', 100 * accuracy(s, :)), seconds(s, :));
end
if ~all(isfinite(accuracy(:))) || ~all(isfinite(seconds(:)))
  error('learner_comparison:notFinite', ...
        'learner_comparison: %s: an accuracy or time is not finite', data.name);
end
record = struct('name', data.name, 'source', data.source, 'n', numel(data.y), ...
                'd', size(data.X, 1), 'features', data.features, ...
                'classes', numel(unique(data.y)), 'splits', S, 'seeds', seeds, ...
                'n_train', n_train, 'methods', {method_names}, 'accuracy', accuracy, ...
                'seconds', seconds, 'nca_iterations', fits(:, 3), ...
                'class_metrics_form', {forms}, 'map_size', {map_sizes}, 'peer', peer, ...
                'machine', setup.machine, 'code', setup.code, 'learner', setup.learner, ...
                'threads', setup.threads, 'date', datestr(now(), 'yyyy-mm-dd HH:MM'));
end

function [P_train, P_test] = principal_components(X_train, X_test, dimensions)
% Both parts projected on the leading principal directions of the training points.
center = mean(X_train, 2);
[V, E] = eig(((X_train - center) * (X_train - center)') / size(X_train, 2));
[~, order] = sort(diag(E), 'descend');
directions = V(:, order(1:dimensions))';
P_train = directions * (X_train - center);
P_test = directions * (X_test - center);
end

function [maps, form, seconds] = class_maps(X, labels)
% The class metrics with their defaults, the form of the call, and its time.
started = tic;
maps = class_metrics(X, labels);
seconds = toc(started);
form = 'class_metrics(X, y)';
end

function write_matrix(file, M)
% A matrix as the peer reads it: rows and columns (uint64), then its doubles row by row, all
% little-endian.
fid = fopen(file, 'w', 'ieee-le');
if fid < 0
  error('learner_comparison:write', 'learner_comparison: cannot write %s', file);
end
fwrite(fid, size(M), 'uint64');
fwrite(fid, M.', 'double');
fclose(fid);
end

function M = read_matrix(file)
% A matrix as the peer writes it.
fid = fopen(file, 'r', 'ieee-le');
if fid < 0
  error('learner_comparison:read', 'learner_comparison: cannot read %s', file);
end
shape = fread(fid, 2, 'uint64')';
M = fread(fid, [shape(2) shape(1)], 'double').';
fclose(fid);
if ~isequal(size(M), shape)
  error('learner_comparison:read', 'learner_comparison: %s is cut short', file);
end
end

function remove_folder(folder)
if exist(folder, 'dir')
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
end

function name = machine_name()
% The number of cores and the processor's model.
model = 'unknown processor';
text = '';
if exist('/proc/cpuinfo', 'file')
  text = fileread('/proc/cpuinfo');
end
found = regexp(text, 'model name\s*:\s*([^\n]*)', 'tokens', 'once');
if ~isempty(found)
  model = strtrim(found{1});
end
% Octave's nproc and the shell's count OMP_NUM_THREADS, set to 1 for the fits: the count
% without it.
[status, cores] = system('env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc');
if status ~= 0
  cores = sprintf('%d', nproc('all'));
end
name = sprintf('%s cores (nproc), %s', strtrim(cores), model);
end

function code = code_version(root)
% The checkout's commit (with "-dirty" for changes not committed) and the last commit that
% changed the toolbox, whose learner the build folder holds.
[status, head] = system(sprintf('git -C "%s" describe --always --dirty --abbrev=12', root));
[status_toolbox, toolbox] = system(sprintf('git -C "%s" log -1 --format=%%h -- toolbox', root));
if status ~= 0 || status_toolbox ~= 0
  code = 'not a git checkout';
else
  code = sprintf('checkout %s (toolbox last changed at %s)', strtrim(head), strtrim(toolbox));
end
end

function sets = merge_runs(files)
% The data sets of earlier runs' .mat files, in the order given.
sets = [];
for f = 1:numel(files)
  loaded = load(files{f});
  if isempty(sets)
    sets = loaded.results.sets(:)';
  else
    sets = [sets, loaded.results.sets(:)'];
  end
end
end

function [mean_difference, standard_error] = paired(record, method)
% The difference of a method's accuracy from NCA's in points: its mean over the splits and the
% standard error of that mean (the standard deviation of the per-split differences over the
% square root of the splits).
differences = 100 * (record.accuracy(:, method) - record.accuracy(:, 5));
mean_difference = mean(differences);
standard_error = std(differences) / sqrt(numel(differences));
end

function print_set(record)
% One data set's results, as text.
means = 100 * mean(record.accuracy, 1);
spreads = 100 * std(record.accuracy, 0, 1);
labels = {'Euclidean, raw', 'Euclidean, standardised', 'learn_metric defaults', ...
          'class metrics', 'NCA (scikit-learn)'};
fprintf('%s: 3-NN held-out accuracy over %d splits, mean (standard deviation):\n', ...
        record.name, record.splits);
for m = 1:5
  fprintf('  %-24s %6.2f%% (%4.2f)', labels{m}, means(m), spreads(m));
  if m >= 3
    fprintf('   fits %8.2f s in all', sum(record.seconds(:, m - 2)));
  end
  fprintf('\n');
end
[difference, standard_error] = paired(record, 3);
fprintf(['  defaults - NCA       %+6.2f +- %4.2f points (standard error of the paired ' ...
         'differences)\n'], difference, standard_error);
[difference, standard_error] = paired(record, 4);
fprintf('  class metrics - NCA  %+6.2f +- %4.2f points; %s\n', difference, standard_error, ...
        strjoin(unique(record.class_metrics_form), ', '));
fprintf('  learn_metric''s map: %s; %s\n', strjoin(unique(record.map_size), ', '), record.peer);
end

function lines = table_lines(sets)
% The Markdown table: one row per data set and one for their mean.
lines = {['| data set | n | d | classes | splits | Euclidean | standardised | defaults | ' ...
          'class metrics | NCA | defaults - NCA | class metrics - NCA | fit: defaults (s) | ' ...
          'fit: class metrics (s) | fit: NCA (s) |'], ...
         ['|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|']};
differences = zeros(numel(sets), 2);
errors = zeros(numel(sets), 2);
means = zeros(numel(sets), 5);
times = zeros(numel(sets), 3);
for s = 1:numel(sets)
  r = sets(s);
  means(s, :) = 100 * mean(r.accuracy, 1);
  times(s, :) = sum(r.seconds, 1);
  [differences(s, 1), errors(s, 1)] = paired(r, 3);
  [differences(s, 2), errors(s, 2)] = paired(r, 4);
  lines{end + 1} = sprintf('| %s | %d | %s | %d | %d |%s %+.2f ± %.2f | %+.2f ± %.2f |%s', ...
                           r.name, r.n, r.features, r.classes, r.splits, ...
                           sprintf(' %.2f |', means(s, :)), differences(s, 1), errors(s, 1), ...
                           differences(s, 2), errors(s, 2), sprintf(' %.2f |', times(s, :)));
end
% The mean over the data sets; the splits of different data sets are independent, so the
% standard error of the mean difference is the root of the summed squared errors over their
% number.
m = numel(sets);
lines{end + 1} = sprintf('| mean of %d | | | | |%s %+.2f ± %.2f | %+.2f ± %.2f |%s', m, ...
                         sprintf(' %.2f |', mean(means, 1)), mean(differences(:, 1)), ...
                         sqrt(sum(errors(:, 1) .^ 2)) / m, mean(differences(:, 2)), ...
                         sqrt(sum(errors(:, 2) .^ 2)) / m, sprintf(' %.2f |', sum(times, 1)));
end

function lines = caption_lines(sets)
% What the table measured, where and with what.
lines = {['3-nearest-neighbour accuracy (%) on the held-out third, mean over the stratified ' ...
          'splits; differences in points, mean ± standard error of the per-split paired ' ...
          'differences; fit times in seconds, summed over the splits.'], ''};
fields = {'date', 'measured'; 'machine', 'machine'; 'code', 'code'; 'learner', 'learner'; ...
          'peer', 'peer'; 'threads', 'OPENBLAS_NUM_THREADS'};
for f = 1:size(fields, 1)
  values = unique(arrayfun(@(r) r.(fields{f, 1}), sets, 'UniformOutput', false));
  lines{end + 1} = sprintf('- %s: %s', fields{f, 2}, strjoin(values, '; '));
end
forms = unique(vertcat(sets.class_metrics_form));
lines{end + 1} = sprintf('- class metrics called as: %s', strjoin(forms, '; '));
maps = unique(vertcat(sets.map_size));
lines{end + 1} = sprintf('- learn_metric''s info.map: %s', strjoin(maps, ', '));
lines{end + 1} = '';
end

function write_files(sets, files)
% The Markdown table, the results and the numbers of every split.
lines = [caption_lines(sets), table_lines(sets)];
fid = fopen(files.table, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
results = struct('sets', sets);
save('-v7', files.mat, 'results');
fid = fopen(files.csv, 'w');
fprintf(fid, ['set,split,seed,n_train,n_test,euclidean,standardised,defaults,class_metrics,' ...
              'nca,fit_defaults,fit_class_metrics,fit_nca,nca_iterations,class_metrics_form,' ...
              'map_size\n']);
for s = 1:numel(sets)
  r = sets(s);
  for p = 1:r.splits
    fprintf(fid, '%s,%d,%d,%d,%d,%s%s%d,"%s",%s\n', r.name, p, r.seeds(p), r.n_train(p), ...
            r.n - r.n_train(p), sprintf('%.6f,', r.accuracy(p, :)), ...
            sprintf('%.6f,', r.seconds(p, :)), r.nca_iterations(p), ...
            r.class_metrics_form{p}, r.map_size{p});
  end
end
fclose(fid);
end

function report(sets, files)
% The table of all data sets, printed and written.
lines = [caption_lines(sets), table_lines(sets)];
fprintf('%s\n', lines{:});
write_files(sets, files);
fprintf('\nWritten: %s\n         %s\n         %s\n', files.table, files.mat, files.csv);
end
