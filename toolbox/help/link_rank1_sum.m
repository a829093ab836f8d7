%LINK_RANK1_SUM Weighted sum of the outer products of pair differences.
%   S = LINK_RANK1_SUM(X, P, V) returns, for a data matrix X whose columns
%   are points, a 2 x K pair matrix P of 1-based column indices of X and
%   point weights V (one per column of X), the M x M matrix
%
%      sum over pairs (i, j) of V(i) * (xi - xj) * (xi - xj)'
%
%   as a 1 x M*M row: reshape(S, M, M) gives the matrix, which is exactly
%   symmetric. Each pair takes the weight of its first point, so pairs
%   that share a first point share a weight, wherever they stand in P.
%
%   Every entry is accumulated pair by pair, in the order of P and starting
%   from 0, with b = xi - xj and each operation rounded on its own:
%
%      S(m, n) = ((b(m) * b(n)) * V(i)) + S(m, n)
%
%   The result is the same on every call and every machine, but for the
%   sign of a NaN entry: where two different NaNs meet, which one passes
%   on depends on the processor's code path.
%
%   Indices are truncated toward zero, so 2.9 selects column 2; a second
%   index is truncated after subtracting 1, so 0.5 there selects column 1.
%   X, P and V must be real, full double arrays; P must hold two values per
%   column, each index selecting a column of X, and V a weight for the
%   largest first index (V is not read when P or X is empty). Inputs that
%   break these rules raise an error with identifier link_rank1_sum:<reason>
%   and nothing is computed. A K x 2 P with K other than 2 (one pair a row)
%   is still read one pair a column, as two pairs of consecutive values,
%   with the warning link_rank1_sum:pairsInRows: pass P' instead, or silence
%   it with warning('off', 'link_rank1_sum:pairsInRows').
%
%   Example:
%      X = [1 4; 2 6];
%      link_rank1_sum(X, [1; 2], [0.5 10])     % returns [4.5 6 6 8]
%      link_rank1_sum(X, [2; 1], [0.5 10])     % returns [90 120 120 160]
%
%   See also LINK_SCALED_SQNORMS, TRIPLET_RANK1_SUM.

% This file holds the help text only; the compiled link_rank1_sum runs.
error('link_rank1_sum: the compiled kernel is not on the path; build it first.');
