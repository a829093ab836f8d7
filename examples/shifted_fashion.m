function [P_train, y_train, groups, P_test, y_test] = shifted_fashion(components, n, folder)
%SHIFTED_FASHION Fashion-MNIST with each training image also shifted by one pixel, projected.
%   [P_TRAIN, Y_TRAIN, GROUPS, P_TEST, Y_TEST] = SHIFTED_FASHION(COMPONENTS)
%   reads Fashion-MNIST (LOAD_FASHION_MNIST) and adds to each of the 60,000
%   training images its shifts by one pixel in the eight directions (the
%   pixels shifted in are 0): 540,000 training images, the originals first,
%   then each shift of all of them. Every image is projected on the
%   COMPONENTS (default 50) leading principal directions of those 540,000
%   images (about their mean): P_TRAIN and P_TEST hold one image a column.
%   GROUPS gives each training image the number of its original (1..n):
%   an image and its shifts, for LEARN_METRIC's option groups.
%
%   SHIFTED_FASHION(COMPONENTS, N) takes N of the original training images
%   (evenly spaced; default all), SHIFTED_FASHION(COMPONENTS, N, FOLDER)
%   reads the IDX files from FOLDER. The images are shifted and projected
%   a shift at a time: the memory is that of 60,000 images and the
%   projections (about 0.6 GB with 50 components).
%
%   See also LOAD_FASHION_MNIST, FASHION_SHIFTED_DEMO.

if nargin < 1 || isempty(components)
  components = 50;
end
if nargin < 3
  folder = '';
end
[X, y_train, X_test, y_test] = load_fashion_mnist(folder);
if nargin >= 2 && ~isempty(n) && n < size(X, 2)
  taken = unique(round(linspace(1, size(X, 2), n)));
  X = X(:, taken);
  y_train = y_train(taken);
end
X = double(X);
n = size(X, 2);
% Down, up, right, left and the four diagonals (rows, then columns), the original first.
shifts = [0 0; 1 0; -1 0; 0 1; 0 -1; 1 1; 1 -1; -1 1; -1 -1];
total = zeros(784, 1);
products = zeros(784);
for s = 1:size(shifts, 1)
  Z = shifted(X, shifts(s, :));
  total = total + sum(Z, 2);
  products = products + Z * Z';
end
count = size(shifts, 1) * n;
center = total / count;
covariance = products / count - center * center';
[V, E] = eig((covariance + covariance') / 2);
[~, order] = sort(diag(E), 'descend');
V = V(:, order(1:components));
P_train = zeros(components, count);
for s = 1:size(shifts, 1)
  P_train(:, (s - 1) * n + (1:n)) = V' * (shifted(X, shifts(s, :)) - center);
end
P_test = V' * (double(X_test) - center);
y_train = repmat(reshape(y_train, 1, []), 1, size(shifts, 1));
y_test = reshape(y_test, 1, []);
groups = repmat(1:n, 1, size(shifts, 1));
end

function Z = shifted(X, by)
% The 28 x 28 images of X (a column each, row by row) moved BY(1) rows down and BY(2) columns
% right, zeros shifted in.
images = reshape(X, 28, 28, []);  % column within the row, row, image
Z = zeros(size(images));
rows = max(1, 1 + by(1)):min(28, 28 + by(1));
columns = max(1, 1 + by(2)):min(28, 28 + by(2));
Z(columns, rows, :) = images(columns - by(2), rows - by(1), :);
Z = reshape(Z, 784, []);
end
