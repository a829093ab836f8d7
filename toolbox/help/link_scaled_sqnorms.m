%LINK_SCALED_SQNORMS Squared distances of index pairs scaled by point weights.
%   S = LINK_SCALED_SQNORMS(X, I, J, V) returns, for a data matrix X whose
%   columns are points, index vectors I and J of 1-based column indices of
%   X with the same number of elements K (any shapes), and point weights V
%   (one per column of X), the K x 1 vector
%
%      S(p) = V(I(p)) * sum((X(:, I(p)) - X(:, J(p))).^2)
%
%   Each pair takes the weight of its first point. S(p) is the trace of
%   the term that LINK_RANK1_SUM adds for the pair (I(p), J(p)).
%
%   The sum runs over the rows in order, starting from 0, in one running
%   sum, with d = X(:, I(p)) - X(:, J(p)) and each operation rounded on its
%   own:
%
%      S(p) = S(p) + ((V(I(p)) * d(r)) * d(r))
%
%   so the weight scales every term before it is added. Its last bits can
%   therefore differ from those of V(I(p)) * sum(d.^2), and are the same on
%   every call and every machine.
%
%   Indices are truncated toward zero, so 2.9 selects column 2; an index
%   in J is truncated after subtracting 1, so 0.5 there selects column 1.
%   I and J must have the same number of elements; X, I, J and V must be
%   real, full double arrays, each index selecting a column of X, and V
%   must hold a weight for the largest index in I (V is not read when I or
%   X is empty). Inputs that break these rules raise an error with
%   identifier link_scaled_sqnorms:<reason> and nothing is computed.
%
%   Example:
%      X = [1 4; 2 6];
%      link_scaled_sqnorms(X, [1 2], [2 1], [0.5 10])     % returns [12.5; 250]
%
%   See also LINK_RANK1_SUM, TRIPLET_RANK1_SUM.

% This file holds the help text only; the compiled link_scaled_sqnorms runs.
error('link_scaled_sqnorms: the compiled kernel is not on the path; build it first.');
