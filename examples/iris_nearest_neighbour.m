% Leave-one-out nearest-neighbour classification of the iris flowers with pair_sqnorms.
%
% Run from the project folder after building, with the kernels on the path:
%   addpath build/octave; run examples/iris_nearest_neighbour.m
% Every pair of the 150 flowers gets its squared distance from one call of pair_sqnorms; each
% flower is then given the class of its nearest other flower.

data = csvread(fullfile(fileparts(mfilename('fullpath')), '..', 'data', 'iris.csv'), 1, 0);
X = data(:, 1:4)';          % one flower per column
labels = data(:, 5);
n = size(X, 2);

[first, second] = find(triu(true(n), 1));
P = [first'; second'];      % all n*(n-1)/2 pairs, one per column

D = pair_sqnorms(X, P);

% The same distances the plain way, to compare.
plain = sum((X(:, P(1, :)) - X(:, P(2, :))).^2, 1)';

distances = inf(n);
distances(sub2ind([n n], first, second)) = D;
distances(sub2ind([n n], second, first)) = D;
[~, nearest] = min(distances, [], 2);
accuracy = mean(labels(nearest) == labels);

fprintf('pairs: %d\n', size(P, 2));
fprintf('largest difference from the plain sum: %g\n', max(abs(D - plain)));
fprintf('leave-one-out nearest-neighbour accuracy: %.2f%%\n', 100 * accuracy);
