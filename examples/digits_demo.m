function results = digits_demo(splits)
%DIGITS_DEMO The metric learner on the digits data, and where its time goes.
%   DIGITS_DEMO learns a metric with LEARN_METRIC, with its defaults, on ten
%   stratified splits of the handwritten digits (1797 images of 8 x 8 pixel
%   counts, 10 classes): two thirds to learn from, one third held out, split
%   s drawn with seed s. It prints the held-out 3-nearest-neighbour accuracy
%   of the Euclidean metric and of the learned one over the splits (mean,
%   lowest, highest, and the mean paired difference with its standard
%   error), what the learner chose, and, for the first split, the time spent
%   in each kernel against the time of the whole learning. DIGITS_DEMO(S)
%   takes S splits. RESULTS holds the accuracies and the kernel times.
%
%   Needs the kernels on the path (build/octave, or the installed package).
%
%   See also LEARN_METRIC, WINE_DEMO.

if nargin < 1
  splits = 10;
end
[X, labels] = load_dataset('digits');
[d, n] = size(X);
k = 3;
fprintf('Digits: %d images, %d pixels, 10 classes; %d stratified splits, 2/3 to learn.\n', n, ...
        d, splits);
accuracy = zeros(2, splits);
seconds = zeros(1, splits);
per_class = false(1, splits);
for s = 1:splits
  learn = stratified_split(labels, 2 / 3, s);
  X_learn = X(:, learn);
  y_learn = labels(learn);
  started = tic;
  [~, info] = learn_metric(X_learn, y_learn);
  seconds(s) = toc(started);
  per_class(s) = info.chosen.per_class;
  accuracy(:, s) = [knn_accuracy(eye(d), X_learn, y_learn, X(:, ~learn), labels(~learn), k);
                    knn_accuracy(info.map, X_learn, y_learn, X(:, ~learn), labels(~learn), k)];
  if s == 1
    first = info;
  end
end
difference = accuracy(2, :) - accuracy(1, :);
fprintf('Held-out %d-nearest-neighbour accuracy over the %d splits:\n', k, splits);
fprintf('  %-30s %7s %7s %7s\n', 'metric', 'mean', 'lowest', 'highest');
names = {'Euclidean', 'learned (defaults)'};
for m = 1:2
  fprintf('  %-30s %6.2f%% %6.2f%% %6.2f%%\n', names{m}, 100 * mean(accuracy(m, :)), ...
          100 * min(accuracy(m, :)), 100 * max(accuracy(m, :)));
end
fprintf(['  learned - Euclidean: %+.2f points (standard error %.2f), %.2f s of learning ', ...
         'a split\n'], ...
        100 * mean(difference), 100 * std(difference) / sqrt(splits), mean(seconds));
fprintf('  one metric per class chosen on %d of the %d splits\n', nnz(per_class), splits);
kernel_report(first.kernel_seconds, seconds(1), first.passes);
results = struct('accuracy', accuracy, 'seconds', seconds, 'kernel_seconds', first.kernel_seconds);
end
