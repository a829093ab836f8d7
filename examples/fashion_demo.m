function results = fashion_demo(output_folder, varargin)
%FASHION_DEMO A metric learned on Fashion-MNIST: the learner at scale.
%   FASHION_DEMO(FOLDER) reads Fashion-MNIST (60,000 training and 10,000
%   test images of clothes, 28 x 28 grey levels, 10 classes; see
%   LOAD_FASHION_MNIST) and projects every image on the leading principal
%   directions of the training images. It learns one metric with
%   LEARN_METRIC on 50 components, one line per pass, from the start the
%   training images choose; then it lets the training images choose the
%   classifier: LEARN_METRIC with its defaults (one metric or one per class)
%   on 50, 100 or 150 components, whichever gives the highest validation
%   accuracy. It prints the 3-nearest-neighbour accuracy on the 10,000 test
%   images with the Euclidean metric on 50 components, with the learned
%   metric (its start and its passes) and with the classifier chosen, the
%   time of each stage and where the learning time went per kernel. The test
%   images are only measured: every choice is made on the training images.
%   It saves three pictures in FOLDER (default: the current folder):
%      fashion_progress.png    test accuracy of the learned metric from its
%                              start and per pass (on 1,000 of the test
%                              images), against the Euclidean and the chosen
%                              classifier's, with the validation's
%                              measurements and the pass kept, and the loss
%      fashion_confusion.png   the confusion matrices of the test images,
%                              Euclidean, learned metric, chosen classifier
%      fashion_neighbours.png  test images the chosen classifier mended and
%                              some it broke, with their three nearest
%                              training images, Euclidean and under it
%   On all 60,000 images this takes minutes (docs/fashion.md).
%
%   FASHION_DEMO(FOLDER, NAME, VALUE, ...) or (FOLDER, OPTIONS) sets options:
%      n          60000   learn from a random n of the training images (the
%                         3-NN classifiers then use those n alone)
%      seed       1       seed of that draw and of the picture's test images
%      data       ''      folder of the IDX files ('': Debian's package
%                         dataset-fashion-mnist, /usr/share/datasets/fashion-mnist)
%      dimensions [50 100 150]  the principal components the classifier is
%                         chosen from (the learned metric takes the first)
%      workers    1       worker processes for the searches and the test
%                         (Octave's parallel package); the results are the same
%      cluster    []      servers for them (pconnect; see docs/cluster.md)
%      learner    struct  more options of LEARN_METRIC, for every learning
%   RESULTS holds the accuracies (Euclidean, start, learned, chosen), the
%   components chosen, the stage times and the learners' info.
%
%   Needs the kernels and the learner on the path (build/octave, or the
%   installed package).
%
%   See also LEARN_METRIC, KNN_ACCURACY, CLASS_METRICS, LOAD_FASHION_MNIST,
%   WINE_DEMO.

if nargin < 1 || isempty(output_folder)
  output_folder = pwd;
end
opts = learner_options('fashion_demo', ...
                       {'n', 60000, 'count'; 'seed', 1, 'count0'; 'data', '', 'any';
                        'dimensions', [50 100 150], 'positions'; 'workers', 1, 'count';
                        'cluster', [], 'any'; 'learner', struct(), 'struct'}, varargin);
k = 3;
stages = struct();
total = tic;

started = tic;
[X_train, y_train, X_test, y_test, class_names] = load_fashion_mnist(opts.data);
stages.load = toc(started);
saved_random = rng();
restore_random = onCleanup(@() rng(saved_random));
rng(opts.seed);
if opts.n < size(X_train, 2)
  chosen = sort(randperm(size(X_train, 2), opts.n));
  X_train = X_train(:, chosen);
  y_train = y_train(chosen);
end
y_train = y_train(:)';
y_test = y_test(:)';
fprintf(['Fashion-MNIST: %d training images (of 60000), %d test images, %d pixels, ', ...
         '%d classes.\n'], ...
        size(X_train, 2), size(X_test, 2), size(X_train, 1), numel(class_names));

% The leading principal directions of the training images, from their covariance.
started = tic;
dimensions = reshape(opts.dimensions, 1, []);
center = mean(X_train, 2);
[V, E] = eig(((X_train - center) * (X_train - center)') / size(X_train, 2));
[~, order] = sort(diag(E), 'descend');
directions = V(:, order(1:max(dimensions)))';
P_train = directions * (X_train - center);
P_test = directions * (X_test - center);
% The images are kept for the pictures alone, as the bytes they were read from: 0.05 GB
% instead of 0.44 GB while the metric is learned.
X_train = uint8(X_train);
X_test = uint8(X_test);
stages.pca = toc(started);
fprintf('PCA: %d principal directions in %.1f s.\n', max(dimensions), stages.pca);

% Every learning takes the demo's speed options: on all 60,000 images a search costs as much
% as several passes, so one comes at most every third pass, and the triplets are chosen at
% each search (and every sixth pass after it); docs/fashion.md gives the measurements. The
% pixels share one unit and the learner chooses between raw and standardised features itself.
pool = {'workers', opts.workers, 'cluster', opts.cluster};
speed = {'search_every', 3, 'triplets_every', 6};
extra = pairs_of(opts.learner);
d = dimensions(1);
fprintf('\nOne metric learned from %d images on %d components, one line per pass:\n', ...
        size(P_train, 2), d);
started = tic;
[~, single] = learn_metric(P_train(1:d, :), y_train, 'per_class', false, 'verbose', true, ...
                           speed{:}, pool{:}, extra{:});
stages.learning = toc(started);
fprintf('Stopped after %d passes (%s), %d impostor searches; the metric of pass %d kept.\n', ...
        single.passes, single.stopped, single.searches, single.best_pass);

% The classifier the training images choose: the defaults of learn_metric (which choose between
% one metric and one per class themselves) on each number of components, by the accuracy its
% validation measures (on points the per-class maps are estimated without).
started = tic;
fprintf('\nThe classifier, chosen by the validation on the training images:\n');
scores = zeros(size(dimensions));
starts = cell(size(dimensions));
for i = 1:numel(dimensions)
  [~, starts{i}] = learn_metric(P_train(1:dimensions(i), :), y_train, 'passes', 0, pool{:}, ...
                                extra{:});
  scores(i) = starts{i}.validation;
  fprintf('  %3d components: %-28s validation %6.2f%%\n', dimensions(i), ...
          classifier_name(starts{i}), 100 * scores(i));
end
[~, best] = max(scores);
chosen = starts{best};
if ~chosen.chosen.per_class
  % One metric: its passes too, on the components chosen (those of the learned metric above
  % where they are the same).
  if dimensions(best) == d
    chosen = single;
  else
    [~, chosen] = learn_metric(P_train(1:dimensions(best), :), y_train, 'per_class', false, ...
                               speed{:}, pool{:}, extra{:});
  end
end
stages.choice = toc(started);
fprintf('Chosen: %s on %d components (%.1f s).\n', classifier_name(chosen), dimensions(best), ...
        stages.choice);

started = tic;
knn_options = {k, 'workers', opts.workers, 'cluster', opts.cluster};
c = dimensions(best);
[accuracy_euclidean, predicted_euclidean] = knn_accuracy(eye(d), P_train(1:d, :), y_train, ...
                                                         P_test(1:d, :), y_test, knn_options{:});
accuracy_start = knn_accuracy(single.start_map, P_train(1:d, :), y_train, P_test(1:d, :), ...
                              y_test, knn_options{:});
[accuracy_learned, predicted_learned] = knn_accuracy(single.map, P_train(1:d, :), y_train, ...
                                                     P_test(1:d, :), y_test, knn_options{:});
[accuracy_chosen, predicted_chosen] = knn_accuracy(chosen.map, P_train(1:c, :), y_train, ...
                                                   P_test(1:c, :), y_test, knn_options{:});
stages.test = toc(started);
fprintf('\nTest %d-nearest-neighbour accuracy on %d images:\n', k, numel(y_test));
fprintf('  Euclidean, %d components          %6.2f%%\n', d, 100 * accuracy_euclidean);
fprintf('  learned metric: its start          %6.2f%%   (%+.2f points)\n', ...
        100 * accuracy_start, 100 * (accuracy_start - accuracy_euclidean));
fprintf('  learned metric: after its passes   %6.2f%%   (%+.2f points; %+.2f over its start)\n', ...
        100 * accuracy_learned, 100 * (accuracy_learned - accuracy_euclidean), ...
        100 * (accuracy_learned - accuracy_start));
fprintf('  chosen: %-26s %6.2f%%   (%+.2f points; %d components)\n', classifier_name(chosen), ...
        100 * accuracy_chosen, 100 * (accuracy_chosen - accuracy_euclidean), c);
stages.total = toc(total);
fprintf(['\nTime of each stage: load %.1f s, PCA %.1f s, learning %.1f s, choice %.1f s, ', ...
         'test %.1f s; total %.1f s\n'], stages.load, stages.pca, stages.learning, ...
        stages.choice, stages.test, stages.total);
if opts.workers > 1 || ~isempty(opts.cluster)
  kernel_report(single.kernel_seconds, stages.learning, single.passes, single.search_seconds);
else
  kernel_report(single.kernel_seconds, stages.learning, single.passes);
end

started = tic;
[~, ~] = mkdir(output_folder);
files = fullfile(output_folder, {'fashion_progress.png', 'fashion_confusion.png', ...
                                 'fashion_neighbours.png'});
sample = randperm(numel(y_test), min(1000, numel(y_test)));
plot_progress(single, P_train(1:d, :), y_train, P_test(1:d, sample), y_test(sample), ...
              knn_options, knn_accuracy(chosen.map, P_train(1:c, :), y_train, ...
                                        P_test(1:c, sample), y_test(sample), knn_options{:}), ...
              classifier_name(chosen), files{1});
plot_confusion(y_test, {predicted_euclidean, predicted_learned, predicted_chosen}, ...
               {'Euclidean', 'learned metric', ['chosen: ' classifier_name(chosen)]}, ...
               class_names, files{2});
plot_neighbours(chosen.map, X_train, P_train(1:c, :), y_train, X_test, P_test(1:c, :), y_test, ...
                predicted_euclidean, predicted_chosen, class_names, files{3});
fprintf('\nPictures (%.1f s): %s\n', toc(started), strjoin(files, '\n          '));
results = struct('accuracy', [accuracy_euclidean, accuracy_start, accuracy_learned, ...
                              accuracy_chosen], 'dimensions', c, 'validation', scores, ...
                 'stages', stages, 'single', single, 'chosen', chosen);
end

function name = classifier_name(info)
% What LEARN_METRIC learned, in a few words.
if info.chosen.per_class
  name = 'one metric per class';
elseif info.passes > 0
  name = 'one learned metric';
else
  name = 'one metric (its start)';
end
end

function plot_progress(info, P_train, y_train, P_sample, y_sample, knn_options, chosen, ...
                       chosen_name, file)
% Test accuracy on the sample at the start and after each pass, against that of the Euclidean
% metric and of the chosen classifier (CHOSEN), with the validation's measurements and the pass
% kept, and the loss per pass.
passes = 1:numel(info.history);
held = zeros(size(passes));
for p = passes
  held(p) = knn_accuracy(info.history(p).map, P_train, y_train, P_sample, y_sample, ...
                         knn_options{:});
end
start = knn_accuracy(info.start_map, P_train, y_train, P_sample, y_sample, knn_options{:});
plain = knn_accuracy(eye(size(P_train, 1)), P_train, y_train, P_sample, y_sample, ...
                     knn_options{:});
k = knn_options{1};
last = max([passes, 1]);
figure_handle = start_figure([1000 420]);
figure_panel(1, 2);
plot([0 passes], 100 * [start, held], '-o', 'LineWidth', 2, 'MarkerSize', 4, ...
     'Color', [0.1 0.35 0.7]);
hold on;
plot([0 last], 100 * [plain plain], ':', 'LineWidth', 2, 'Color', [0.1 0.35 0.7]);
names = {sprintf('learned metric (start %.1f%%)', 100 * start), ...
         sprintf('Euclidean (%.1f%%)', 100 * plain)};
plot([0 last], 100 * [chosen chosen], '-.', 'LineWidth', 2, 'Color', [0.55 0.2 0.6]);
names{end + 1} = sprintf('chosen: %s (%.1f%%)', chosen_name, 100 * chosen);
validation = [info.history.validation];
measured = find(~isnan(validation));
if ~isempty(measured)
  plot([0 measured], 100 * [info.start_validation, validation(measured)], '-s', ...
       'LineWidth', 2, 'MarkerSize', 5, 'Color', [0.2 0.6 0.3]);
  names(end + 1:end + 2) = {'leave-one-out, training images', ...
                            sprintf('metric kept (pass %d)', info.best_pass)};
end
% Room below the curves for the legend.
limits = ylim();
ylim([limits(1) - 0.15 * numel(names) * diff(limits), limits(2)]);
if ~isempty(measured)
  plot([info.best_pass info.best_pass], ylim(), '--', 'LineWidth', 1.5, 'Color', [0.3 0.3 0.3]);
end
hold off;
legend(names, 'Location', 'southeast');
grid on;
xlabel('pass');
ylabel('accuracy (%)');
title(sprintf('%d-NN accuracy on %d of the test images', k, numel(y_sample)));
figure_panel(2, 2);
plot(passes, [zeros(1, 0), info.history.loss], '-', 'LineWidth', 2, 'Color', [0.85 0.45 0.1]);
grid on;
xlabel('pass');
ylabel('loss per image');
title(sprintf('Objective on the %d training images', numel(y_train)));
save_figure(figure_handle, file, [1000 420]);
end

function plot_confusion(y_test, predictions, titles, class_names, file)
% Row-normalised confusion matrices of the test images, one per classifier, the true classes
% named on the left, the predicted ones by their short names below.
classes = numel(class_names);
short = {'Top', 'Trous', 'Pull', 'Dress', 'Coat', 'Sand', 'Shirt', 'Snkr', 'Bag', 'Boot'};
count = numel(predictions);
size_pixels = [120 + 400 * count, 520];
figure_handle = start_figure(size_pixels);
for v = 1:count
  counts = accumarray([y_test(:) + 1, predictions{v}(:) + 1], 1, [classes classes]);
  shares = 100 * counts ./ sum(counts, 2);
  axes('Position', [(110 + (v - 1) * 400) / size_pixels(1), 0.14, 340 / size_pixels(1), 0.74]);
  imagesc(shares, [0 100]);
  colormap(flipud(gray(256)) .^ 0.6);
  axis square;
  for r = 1:classes
    for c = 1:classes
      if counts(r, c) > 0
        colour = [0 0 0] + (shares(r, c) > 55);
        text(c, r, sprintf('%.0f', shares(r, c)), 'HorizontalAlignment', 'center', ...
             'FontSize', 8, 'Color', colour);
      end
    end
  end
  set(gca, 'XTick', 1:classes, 'YTick', 1:classes, 'XTickLabel', short, 'FontSize', 8);
  if v == 1
    set(gca, 'YTickLabel', class_names);
    ylabel('true class');
  else
    set(gca, 'YTickLabel', short);
  end
  xlabel('predicted');
  title(sprintf('%s: %.2f%%', titles{v}, 100 * mean(predictions{v} == y_test)));
end
axes('Position', [0 0 1 1], 'Visible', 'off', 'XLim', [0 1], 'YLim', [0 1]);
text(0.5, 0.03, '% of each true class', 'HorizontalAlignment', 'center', 'FontSize', 9);
save_figure(figure_handle, file, size_pixels);
end

function plot_neighbours(map, X_train, P_train, y_train, X_test, P_test, y_test, ...
                         predicted_euclidean, predicted_learned, class_names, file)
% The first test images that the learned metric classifies right and the Euclidean wrong
% (mended), then the first it classifies wrong and the Euclidean right (broken), each with its
% three nearest training images under either metric (a red frame: another class).
mended = find(predicted_euclidean ~= y_test & predicted_learned == y_test, 4);
broken = find(predicted_euclidean == y_test & predicted_learned ~= y_test, 2);
shown = [mended, broken];
kinds = [repmat({'mended'}, 1, numel(mended)), repmat({'broken'}, 1, numel(broken))];
rows_euclidean = nearest_rows(eye(size(P_train, 1)), P_train, y_train, P_test(:, shown), 3);
rows_learned = nearest_rows(map, P_train, y_train, P_test(:, shown), 3);
size_pixels = [980, 120 * numel(shown) + 60];
figure_handle = start_figure(size_pixels);
columns = 8;
left = 80 / size_pixels(1);
width = (1 - left) / columns;
for s = 1:numel(shown)
  t = shown(s);
  images = [{X_test(:, t)}, num2cell(X_train(:, rows_euclidean(:, s)), 1), {[]}, ...
            num2cell(X_train(:, rows_learned(:, s)), 1)];
  labels = [y_test(t), y_train(rows_euclidean(:, s)), NaN, y_train(rows_learned(:, s))];
  bottom = 1 - s / (numel(shown) + 0.5);
  for c = 1:columns
    if isempty(images{c})
      continue
    end
    axes('Position', [left + (c - 1) * width + 0.01, bottom, width - 0.02, ...
                      1 / (numel(shown) + 0.5) - 0.04]);
    imagesc(double(reshape(images{c}, 28, 28)'), [0 255]);
    colormap(flipud(gray(256)));
    axis image off;
    hold on;
    if c > 1 && labels(c) ~= y_test(t)
      plot([0.5 28.5 28.5 0.5 0.5], [0.5 0.5 28.5 28.5 0.5], 'r-', 'LineWidth', 3);
    end
    hold off;
    text(14.5, 31, class_names{labels(c) + 1}, 'HorizontalAlignment', 'center', ...
         'VerticalAlignment', 'top', 'FontSize', 8);
  end
end
headings = {'test image', '3 nearest, Euclidean', '3 nearest, learned metric (red: another class)'};
axes('Position', [0 0 1 1], 'Visible', 'off', 'XLim', [0 1], 'YLim', [0 1]);
middles = [0.5, 2.5, 6.5];
for h = 1:3
  text(left + middles(h) * width, 1 - 0.2 / (numel(shown) + 0.5), headings{h}, ...
       'HorizontalAlignment', 'center', 'FontSize', 10);
end
for s = 1:numel(shown)
  text(0.01, 1 - (s - 0.45) / (numel(shown) + 0.5), kinds{s}, 'FontSize', 10, ...
       'FontWeight', 'bold', ...
       'Color', [0.2 0.2 0.2] + 0.5 * strcmp(kinds{s}, 'broken') * [1 -0.2 -0.2]);
end
save_figure(figure_handle, file, size_pixels);
end

function rows = nearest_rows(map, P_train, y_train, P_test, k)
% The k nearest training images of each test image under the map.
[~, rows] = knn_predict(map, P_train, y_train, P_test, k);
end

function pairs = pairs_of(options)
% The fields of a struct as name-value pairs.
pairs = reshape([fieldnames(options)'; struct2cell(options)'], 1, []);
end
