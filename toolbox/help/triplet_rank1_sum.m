%TRIPLET_RANK1_SUM Weighted sum of rank-one differences over index triplets.
%   S = TRIPLET_RANK1_SUM(X, T, W) returns, for a data matrix X whose M
%   rows hold the coordinates of its points (one point per column), a
%   3 x K triplet array T of 1-based column indices (anchor point i, near
%   point j, far point k in each column) and K triplet weights W, the
%   M x M matrix
%
%      sum over t of W(t) * ((xi - xk) * (xi - xk)' - (xi - xj) * (xi - xj)')
%
%   as a 1 x M*M row: reshape(S, M, M) gives the matrix, which is exactly
%   symmetric. This is the gradient, with respect to a metric matrix A, of
%   the weighted triplet margins (xi - xk)' A (xi - xk) - (xi - xj)' A (xi - xj).
%
%   Every entry is accumulated triplet by triplet, in the order of T and
%   starting from 0, with b = xi - xj and c = xi - xk and each operation
%   rounded on its own:
%
%      S(m, n) = ((c(m) * c(n)) - (b(m) * b(n))) * W(t) + S(m, n)
%
%   so the difference of the two products is scaled, never the two
%   products on their own. The result is the same on every call and every
%   machine, but for the sign of a NaN entry: where two different NaNs
%   meet, which one passes on depends on the processor's code path.
%
%   Indices are truncated toward zero after subtracting 1, so 3.9 selects
%   column 3 and 0.5 column 1. X, T and W must be real, full double arrays;
%   T must hold three values per column, each index selecting a column of
%   X, and W at least one weight per triplet (W is not read when T or X is
%   empty). Inputs that break these rules raise an error with identifier
%   triplet_rank1_sum:<reason> and nothing is computed. A K x 3 T with K
%   other than 3 (one triplet a row) is still read one triplet a column, as
%   three triplets of consecutive values, with the warning
%   triplet_rank1_sum:tripletsInRows: pass T' instead, or silence it with
%   warning('off', 'triplet_rank1_sum:tripletsInRows').
%
%   Example:
%      X = [0 1 3; 0 0 0];
%      triplet_rank1_sum(X, [1; 2; 3], 1)     % returns [8 0 0 0]
%
%   See also LINK_RANK1_SUM, LINK_SCALED_SQNORMS.

% This file holds the help text only; the compiled triplet_rank1_sum runs.
error('triplet_rank1_sum: the compiled kernel is not on the path; build it first.');
