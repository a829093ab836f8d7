function [accuracy, predicted] = knn_accuracy(map, X_train, labels_train, X_test, labels_test, k)
%KNN_ACCURACY Accuracy of k-nearest-neighbour classification under a linear map.
%   [ACCURACY, PREDICTED] = KNN_ACCURACY(MAP, X_TRAIN, LABELS_TRAIN, X_TEST,
%   LABELS_TEST, K) gives each column of X_TEST the class most common among
%   its K nearest columns of X_TRAIN, with distances measured after the map:
%   ||MAP * (x - y)||^2, so MAP = eye(d) is the Euclidean metric and the map
%   of LEARN_METRIC its learned metric. A tie between classes goes to the
%   class of the nearest of the tied neighbours. ACCURACY is the fraction of
%   test points given their own class.
%
%   Every test-to-training distance comes from one call of pair_sqnorms, the
%   K nearest of each test point from k_lowest, the class votes of all test
%   points from one call of bin_totals.
%
%   See also LEARN_METRIC.

n_train = size(X_train, 2);
n_test = size(X_test, 2);
Y = map * [X_train, X_test];
[train, test] = ndgrid(1:n_train, n_train + (1:n_test));
D = reshape(pair_sqnorms(Y, [train(:)'; test(:)']), n_train, n_test);
[~, rows] = k_lowest(D, k);
classes = unique(labels_train(:))';
[~, class_of] = ismember(labels_train(rows), classes);
class_of = reshape(class_of, size(rows));
% One vote per neighbour, the nearer a little heavier so that ties go to the nearest.
weights = repmat(1 + (size(rows, 1):-1:1)' * 1e-3, 1, n_test);
bins = class_of + (0:n_test - 1) * numel(classes);
votes = reshape(bin_totals(weights(:), bins(:), numel(classes) * n_test), numel(classes), n_test);
[~, winner] = max(votes, [], 1);
predicted = classes(winner);
accuracy = mean(predicted == labels_test(:)');
end
