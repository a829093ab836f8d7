function results = wine_demo(output_folder)
%WINE_DEMO A metric learned with the kernels on the wine data, before and after.
%   WINE_DEMO(FOLDER) learns a metric with LEARN_METRIC on ten stratified
%   splits of the wine data (178 wines, 13 chemical measurements whose
%   scales differ by three orders of magnitude, 3 cultivars): two thirds of
%   each class to learn from, one third held out, split s drawn with seed s.
%   The batch learner makes eight passes a split (more lower the loss further
%   but not the held-out error). It prints one line per pass of the
%   learning on the first split, then
%   the held-out 3-nearest-neighbour accuracy over the ten splits with the
%   Euclidean metric on the raw features, on standardised features, and
%   with the learned metric on the raw features, and saves two pictures in
%   FOLDER (default: the current folder):
%      wine_progress.png    loss and held-out accuracy per pass, split 1
%      wine_projection.png  the held-out wines of split 1 in the two leading
%                           principal directions of the raw features and in
%                           the two leading directions of the learned map
%   RESULTS holds the accuracies (methods x splits) and the learning times.
%
%   Needs the kernels on the path (build/octave, or the installed package).
%
%   See also LEARN_METRIC, KNN_ACCURACY, DIGITS_DEMO.

if nargin < 1
  output_folder = pwd;
end
[X, labels, class_names] = load_dataset('wine_data');
[d, n] = size(X);
splits = 10;
k = 3;
methods = {'Euclidean, raw features', 'Euclidean, standardised features', ...
           'learned metric (batch passes)', 'learned metric (stochastic passes)'};
% The passes of one metric, from the start the data choose (the single metrics alone: one
% metric per class would take no passes), without the validation's stop: eight batch passes or
% twenty stochastic ones on every split.
single = struct('per_class', false, 'validation', 0);
stochastic = {'method', 'stochastic', 'passes', 20};
accuracy = zeros(numel(methods), splits);
seconds = zeros(2, splits);
fprintf('Wine: %d wines, %d features, %d classes; %d stratified splits, 2/3 to learn, 1/3 held out.\n', ...
        n, d, numel(class_names), splits);
for s = 1:splits
  learn = stratified_split(labels, 2 / 3, s);
  X_learn = X(:, learn);
  X_held = X(:, ~learn);
  y_learn = labels(learn);
  y_held = labels(~learn);
  accuracy(1, s) = knn_accuracy(eye(d), X_learn, y_learn, X_held, y_held, k);
  accuracy(2, s) = knn_accuracy(diag(1 ./ std(X_learn, 0, 2)), X_learn, y_learn, X_held, ...
                                y_held, k);
  if s == 1
    fprintf('\nLearning on split 1 (%d wines), one line per pass:\n', numel(y_learn));
  end
  started = tic;
  [~, info] = learn_metric(X_learn, y_learn, single, 'passes', 8, 'verbose', s == 1);
  seconds(1, s) = toc(started);
  accuracy(3, s) = knn_accuracy(info.map, X_learn, y_learn, X_held, y_held, k);
  started = tic;
  [~, info_stochastic] = learn_metric(X_learn, y_learn, single, stochastic{:});
  seconds(2, s) = toc(started);
  accuracy(4, s) = knn_accuracy(info_stochastic.map, X_learn, y_learn, X_held, y_held, k);
  if s == 1
    first = struct('info', info, 'X_learn', X_learn, 'y_learn', y_learn, 'X_held', X_held, ...
                   'y_held', y_held, 'euclidean', accuracy(1, 1), 'standardised', accuracy(2, 1));
  end
end

fprintf('\nHeld-out %d-nearest-neighbour accuracy over the %d splits:\n', k, splits);
fprintf('  %-34s %7s %8s %8s  %-21s %s\n', 'metric', 'mean', 'lowest', 'highest', ...
        'beats standardised', 'learning');
for m = 1:numel(methods)
  fprintf('  %-34s %6.1f%% %7.1f%% %7.1f%%', methods{m}, 100 * mean(accuracy(m, :)), ...
          100 * min(accuracy(m, :)), 100 * max(accuracy(m, :)));
  if m > 2
    fprintf('  on %2d of %2d splits    %5.2f s', sum(accuracy(m, :) > accuracy(2, :)), splits, ...
            sum(seconds(m - 2, :)));
  end
  fprintf('\n');
end
fprintf('(learning: the time of all %d splits together)\n', splits);

progress_file = fullfile(output_folder, 'wine_progress.png');
projection_file = fullfile(output_folder, 'wine_projection.png');
plot_progress(first, k, progress_file);
plot_projection(first, class_names, projection_file);
fprintf('\nPictures: %s\n          %s\n', progress_file, projection_file);
results = struct('methods', {methods}, 'accuracy', accuracy, 'seconds', seconds);
end

function plot_progress(first, k, file)
% Loss and held-out accuracy per pass of the learning on the first split.
history = first.info.history;
passes = 1:numel(history);
held = zeros(size(passes));
for p = passes
  held(p) = knn_accuracy(history(p).map, first.X_learn, first.y_learn, first.X_held, ...
                         first.y_held, k);
end
figure_handle = start_figure([1000 420]);
figure_panel(1, 2);
plot(passes, [history.loss], '-', 'LineWidth', 2, 'Color', [0.1 0.35 0.7]);
grid on;
ylim([0 1.05 * max([history.loss])]);
xlabel('pass');
ylabel('loss per wine');
title(sprintf('Objective on the %d learning wines', numel(first.y_learn)));
figure_panel(2, 2);
plot(passes, 100 * held, '-', 'LineWidth', 2, 'Color', [0.1 0.35 0.7]);
hold on;
plot(passes([1 end]), 100 * first.standardised * [1 1], '--', 'LineWidth', 1.5, ...
     'Color', [0.85 0.45 0.1]);
plot(passes([1 end]), 100 * first.euclidean * [1 1], ':', 'LineWidth', 1.5, ...
     'Color', [0.5 0.5 0.5]);
hold off;
grid on;
ylim([60 101]);
xlabel('pass');
ylabel('held-out accuracy (%)');
title(sprintf('%d-NN accuracy on the %d held-out wines', k, numel(first.y_held)));
legend({'learned metric', 'Euclidean, standardised', 'Euclidean, raw'}, 'Location', 'southeast');
save_figure(figure_handle, file, [1000 420]);
end

function plot_projection(first, class_names, file)
% The held-out wines in two dimensions: the leading principal directions of the raw features
% against the two leading directions of the learned map.
centered = first.X_held - mean(first.X_learn, 2);
[U, ~, ~] = svd(first.X_learn - mean(first.X_learn, 2), 'econ');
views = {U(:, 1:2)' * centered, first.info.map(1:2, :) * centered};
titles = {'Held-out wines, raw features', 'Held-out wines, learned metric'};
axis_names = {'principal direction', 'direction of the learned map'};
colours = [0.85 0.3 0.1; 0.1 0.55 0.25; 0.15 0.35 0.75];
markers = {'o', 's', '^'};
legend_places = {'southwest', 'southwest'};
figure_handle = start_figure([1000 460]);
for v = 1:2
  figure_panel(v, 2);
  hold on;
  for c = 1:numel(class_names)
    points = views{v}(:, first.y_held == c - 1);
    plot(points(1, :), points(2, :), markers{c}, 'MarkerSize', 7, 'LineWidth', 1.5, ...
         'Color', colours(c, :), 'MarkerFaceColor', colours(c, :));
  end
  hold off;
  grid on;
  title(titles{v});
  xlabel(['first ' axis_names{v}]);
  ylabel(['second ' axis_names{v}]);
  legend(strrep(class_names, '_', ' '), 'Location', legend_places{v});
end
save_figure(figure_handle, file, [1000 460]);
end
