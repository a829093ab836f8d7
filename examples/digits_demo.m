function results = digits_demo()
%DIGITS_DEMO The metric learner on the digits data, and where its time goes.
%   DIGITS_DEMO learns a metric with LEARN_METRIC on one stratified split of
%   the handwritten digits (1797 images of 8 x 8 pixel counts, 10 classes):
%   two thirds to learn from, one third held out. Its pixels share one unit,
%   so the learner starts from the Euclidean metric on them, scaled, rather
%   than from standardised pixels (which would inflate the nearly constant
%   border pixels). It prints the held-out 3-nearest-neighbour accuracy
%   before and after, and the time spent in each kernel against the time of
%   the whole learning. RESULTS holds the accuracies and the kernel times.
%
%   Needs the kernels on the path (build/octave, or the installed package).
%
%   See also LEARN_METRIC, WINE_DEMO.

[X, labels] = load_dataset('digits');
[d, n] = size(X);
k = 3;
learn = stratified_split(labels, 2 / 3, 1);
X_learn = X(:, learn);
X_held = X(:, ~learn);
y_learn = labels(learn);
y_held = labels(~learn);
fprintf('Digits: %d images, %d pixels, 10 classes; %d to learn, %d held out.\n', n, d, ...
        numel(y_learn), numel(y_held));
spread = std(X_learn, 0, 2);
spread(spread == 0) = 1;
% Twelve passes of longer steps, with a search at most every third pass: the accuracy of 40
% passes of the default steps, in a third of the time.
options = struct('standardise', false, 'passes', 12, 'search_every', 3, 'step', 0.3, ...
                 'max_step', 0.6);
started = tic;
[~, info] = learn_metric(X_learn, y_learn, options);
seconds = toc(started);
accuracy = [knn_accuracy(eye(d), X_learn, y_learn, X_held, y_held, k), ...
            knn_accuracy(diag(1 ./ spread), X_learn, y_learn, X_held, y_held, k), ...
            knn_accuracy(info.map, X_learn, y_learn, X_held, y_held, k)];
fprintf('Held-out %d-nearest-neighbour accuracy: Euclidean %.1f%%, standardised %.1f%%, learned metric %.1f%%\n', ...
        k, 100 * accuracy);
fprintf('Loss per image %.3f after pass 1, %.3f after pass %d; %d triplets within the margin at the end.\n', ...
        info.history(1).loss, info.history(end).loss, numel(info.history), ...
        info.history(end).active);

kernel_report(info.kernel_seconds, seconds, numel(info.history));
results = struct('accuracy', accuracy, 'seconds', seconds, 'kernel_seconds', info.kernel_seconds);
end
