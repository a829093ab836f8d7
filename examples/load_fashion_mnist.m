function [X_train, y_train, X_test, y_test, class_names] = load_fashion_mnist(folder)
%LOAD_FASHION_MNIST The Fashion-MNIST images and labels.
%   [X_TRAIN, Y_TRAIN, X_TEST, Y_TEST, CLASS_NAMES] = LOAD_FASHION_MNIST(FOLDER)
%   reads the four IDX files of Fashion-MNIST from FOLDER (default: where
%   Debian's package dataset-fashion-mnist puts them,
%   /usr/share/datasets/fashion-mnist), gzip-compressed or not: 60,000
%   training and 10,000 test images of 28 x 28 grey levels (0 to 255), one
%   image a column of 784 values row by row, with their labels 0 to 9 as
%   rows, and the names of the ten classes.
%
%   Missing files raise load_fashion_mnist:noData, naming the package.
%
%   See also READ_IDX, FASHION_DEMO.

if nargin < 1 || isempty(folder)
  folder = '/usr/share/datasets/fashion-mnist';
end
stems = {'train-images-idx3-ubyte', 'train-labels-idx1-ubyte', 't10k-images-idx3-ubyte', ...
         't10k-labels-idx1-ubyte'};
files = cell(size(stems));
for s = 1:numel(stems)
  candidates = fullfile(folder, {stems{s}, [stems{s} '.gz']});
  found = candidates(cellfun(@(f) exist(f, 'file') == 2, candidates));
  if isempty(found)
    error('load_fashion_mnist:noData', ...
          ['load_fashion_mnist: %s(.gz) is not in %s; install the Fashion-MNIST data ', ...
           '(Debian: apt-get install dataset-fashion-mnist) or give its folder'], ...
          stems{s}, folder);
  end
  files{s} = found{1};
end
X_train = read_idx(files{1});
y_train = read_idx(files{2});
X_test = read_idx(files{3});
y_test = read_idx(files{4});
class_names = {'T-shirt/top', 'Trouser', 'Pullover', 'Dress', 'Coat', 'Sandal', 'Shirt', ...
               'Sneaker', 'Bag', 'Ankle boot'};
end
