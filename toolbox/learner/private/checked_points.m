function X = checked_points(caller, X, name, rows_wanted)
%CHECKED_POINTS A data matrix checked: real, finite, points as columns, as doubles.
%   X = CHECKED_POINTS(CALLER, X, NAME) returns X as a full double matrix,
%   or raises CALLER:data where it is not a real numeric or logical matrix
%   with at least one row and column, and CALLER:nonFinite where it holds a
%   NaN or Inf (NAME names X in the message). CHECKED_POINTS(..., ROWS)
%   also asks for ROWS rows (the features of the training points), raising
%   CALLER:dimensions.

if ~((isnumeric(X) || islogical(X)) && ismatrix(X))
  error([caller ':data'], '%s: %s must be a numeric matrix, one point per column (it is a %s)', ...
        caller, name, class(X));
end
if ~isreal(X)
  error([caller ':data'], '%s: %s must be real (it is complex)', caller, name);
end
if isempty(X) && ~(nargin > 3 && size(X, 1) == rows_wanted)
  error([caller ':data'], '%s: %s is %d x %d; it needs at least one feature and one point', ...
        caller, name, size(X, 1), size(X, 2));
end
if nargin > 3 && size(X, 1) ~= rows_wanted
  error([caller ':dimensions'], '%s: %s has %d rows (features), the training points %d', ...
        caller, name, size(X, 1), rows_wanted);
end
X = full(double(X));
bad = find(~isfinite(X), 1);
if ~isempty(bad)
  [r, c] = ind2sub(size(X), bad);
  error([caller ':nonFinite'], '%s: %s(%d, %d) is %g; the points must be finite', caller, ...
        name, r, c, X(bad));
end
end
