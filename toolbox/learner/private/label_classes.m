function [class_of, classes] = label_classes(caller, labels, X, name, name_x)
%LABEL_CLASSES The classes of labels checked against their points.
%   [CLASS_OF, CLASSES] = LABEL_CLASSES(CALLER, LABELS, X, NAME, NAME_X) reads
%   LABELS, one per column of X: a numeric or logical vector (no NaN), a char
%   array (one label per row) or a cell array of strings. CLASSES are the
%   distinct labels in sorted order (a row of numbers or a cell row of
%   strings) and CLASS_OF the 1 x n positions of each point's in CLASSES.
%   A label count other than X's columns raises CALLER:labels, saying when
%   X holds points as rows; NAME and NAME_X name them in messages.

if ischar(labels)
  labels = cellstr(labels);
end
if iscell(labels)
  if ~iscellstr(labels)
    error([caller ':labels'], '%s: %s must be numbers, logicals, a char array or a cellstr', ...
          caller, name);
  end
elseif ~((isnumeric(labels) || islogical(labels)) && isreal(labels))
  error([caller ':labels'], '%s: %s must be numbers, logicals, a char array or a cellstr', ...
        caller, name);
elseif any(isnan(labels(:)))
  error([caller ':labels'], '%s: %s(%d) is NaN; every point needs a class', caller, name, ...
        find(isnan(labels(:)), 1));
end
[d, n] = size(X);
if numel(labels) ~= n
  if numel(labels) == d && d ~= n
    error([caller ':labels'], ['%s: %s has %d columns and %s %d elements, but %d rows: ', ...
                               'points are columns; pass %s'''], caller, name_x, n, name, ...
          numel(labels), d, name_x);
  end
  error([caller ':labels'], '%s: %s has %d elements for the %d columns (points) of %s', ...
        caller, name, numel(labels), n, name_x);
end
[classes, ~, class_of] = unique(labels(:)');
classes = reshape(classes, 1, []);
class_of = reshape(class_of, 1, []);
end
