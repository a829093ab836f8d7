function [X, labels, class_names] = load_dataset(name)
%LOAD_DATASET One of the data sets in the project's data folder.
%   [X, LABELS, CLASS_NAMES] = LOAD_DATASET(NAME) reads data/NAME.csv and
%   returns its points as the columns of X, their classes as the row LABELS
%   (0, 1, ...), and the class names when the file has a header line
%   "count,features,name,name,..." (wine_data); the digits file has none and
%   its classes are the digits themselves.
%
%   See data/README.md for where the data sets come from.

folder = fullfile(fileparts(mfilename('fullpath')), '..', 'data');
file = fullfile(folder, [name '.csv']);
fid = fopen(file, 'r');
if fid < 0
  error('load_dataset:noFile', 'load_dataset: cannot read %s', file);
end
first = fgetl(fid);
fclose(fid);
fields = strsplit(first, ',');
has_header = any(isnan(str2double(fields)));
data = csvread(file, double(has_header), 0);
X = data(:, 1:end - 1)';
labels = data(:, end)';
if has_header
  class_names = fields(3:end);
else
  class_names = arrayfun(@num2str, unique(labels), 'UniformOutput', false);
end
end
