function results = fashion_shifted_demo(varargin)
%FASHION_SHIFTED_DEMO The learner on 540,000 images: Fashion-MNIST and its one-pixel shifts.
%   RESULTS = FASHION_SHIFTED_DEMO() makes the 540,000 training images of
%   SHIFTED_FASHION (each Fashion-MNIST training image and its shifts by one
%   pixel in the eight directions, on 100 principal components) and prints
%   the 3-nearest-neighbour accuracy on the 10,000 test images:
%      Euclidean on the 60,000 originals and on the 540,000;
%      LEARN_METRIC with its defaults on the 60,000 originals;
%      LEARN_METRIC with its defaults on the 540,000, an image's shifts
%      its group (option groups: the validation measures no image by its
%      own shifts).
%   Every choice is made on the training images; the test images are only
%   measured. It prints the time of each stage and the peak memory of this
%   process and of each server.
%
%   FASHION_SHIFTED_DEMO(NAME, VALUE, ...) or (OPTIONS) sets options:
%      cluster     []     servers for the searches and the tests (pconnect;
%                         docs/cluster.md); the results are the same
%      workers     1      local worker processes instead
%      n           60000  shift N of the training images (evenly spaced)
%      components  100    principal components
%      originals   true   also learn on the originals alone
%      data        ''     folder of the IDX files (LOAD_FASHION_MNIST)
%      learner     struct more options of LEARN_METRIC
%   RESULTS holds the accuracies, the stage times (seconds), the peak memory
%   (GiB; this process first, then each server) and the learners' info.
%   With 8 servers this takes about half an hour (docs/fashion.md).
%
%   See also SHIFTED_FASHION, FASHION_DEMO, LEARN_METRIC.

opts = learner_options('fashion_shifted_demo', ...
                       {'cluster', [], 'any'; 'workers', 1, 'count'; 'n', 60000, 'count';
                        'components', 100, 'count'; 'originals', true, 'flag'; 'data', '', 'any';
                        'learner', struct(), 'struct'}, varargin);
total = tic;
stages = struct();
started = tic;
[P, y, groups, P_test, y_test] = shifted_fashion(opts.components, opts.n, opts.data);
n = numel(y) / 9;
stages.data = toc(started);
fprintf(['Fashion-MNIST: %d training images and their shifts by one pixel in eight ', ...
         'directions (%d), %d test images, %d principal components; %.1f s.\n'], n, numel(y), ...
        numel(y_test), opts.components, stages.data);
spread = {'workers', opts.workers, 'cluster', opts.cluster};
accuracy = struct();

started = tic;
d = opts.components;
accuracy.euclidean_originals = knn_accuracy(eye(d), P(:, 1:n), y(1:n), P_test, y_test, 3, ...
                                            spread{:});
accuracy.euclidean = knn_accuracy(eye(d), P, y, P_test, y_test, 3, spread{:});
stages.euclidean = toc(started);
fprintf('Euclidean: %.2f%% on the originals, %.2f%% on all; %.1f s.\n', ...
        100 * accuracy.euclidean_originals, 100 * accuracy.euclidean, stages.euclidean);

learner = opts.learner;
info_originals = [];
if opts.originals
  started = tic;
  [~, info_originals] = learn_metric(P(:, 1:n), y(1:n), learner, spread{:});
  stages.learning_originals = toc(started);
  accuracy.learned_originals = knn_accuracy(info_originals.map, P(:, 1:n), y(1:n), P_test, ...
                                            y_test, 3, spread{:});
  stages.test_originals = toc(started) - stages.learning_originals;
  fprintf('Learned on the originals: %.2f%% (%s); %.1f s to learn, %.1f s to test.\n', ...
          100 * accuracy.learned_originals, described(info_originals), ...
          stages.learning_originals, stages.test_originals);
end

started = tic;
[~, info] = learn_metric(P, y, learner, 'groups', groups, 'verbose', true, spread{:});
stages.learning = toc(started);
accuracy.learned = knn_accuracy(info.map, P, y, P_test, y_test, 3, spread{:});
stages.test = toc(started) - stages.learning;
fprintf(['Learned on all: %.2f%% (%s); %.1f s to learn (%.1f s of it in the searches), ', ...
         '%.1f s to test.\n'], 100 * accuracy.learned, described(info), stages.learning, ...
        info.search_seconds, stages.test);
memory = peak_memory(opts.cluster);
stages.total = toc(total);
if isscalar(memory)
  fprintf('Peak memory: %.2f GiB. Total %.1f s.\n', memory, stages.total);
else
  fprintf(['Peak memory: %.2f GiB here; on the servers', repmat(' %.2f', 1, numel(memory) - 1), ...
           ' GiB; %.2f GiB in all. Total %.1f s.\n'], memory, sum(memory), stages.total);
end
results = struct('accuracy', accuracy, 'stages', stages, 'memory', memory, 'info', info, ...
                 'info_originals', info_originals);
end

function text = described(info)
% What the learner chose.
if info.chosen.per_class
  text = 'one metric per class';
else
  text = sprintf('one metric, pass %d of %d', info.best_pass, info.passes);
end
end

function gib = peak_memory(conns)
% The peak resident memory (VmHWM) of this process, then of each server's session, in GiB
% (Linux; NaN where it cannot be read).
gib = read_peak(getpid());
if isempty(conns)
  return
end
info = network_get_info(conns);
for s = find(~[info.local_machine])
  reval(['[~, kernels_peak_] = system (sprintf (''grep VmHWM /proc/%d/status'', getpid ())); ', ...
         'psend (kernels_peak_, sockets(1)); clear kernels_peak_;'], conns(s));
  gib(end + 1) = parsed_peak(precv(conns(s)));
end
end

function gib = read_peak(pid)
[~, text] = system(sprintf('grep VmHWM /proc/%d/status', pid));
gib = parsed_peak(text);
end

function gib = parsed_peak(text)
kib = sscanf(text, 'VmHWM: %d');
gib = NaN;
if isscalar(kib)
  gib = kib / 2^20;
end
end
