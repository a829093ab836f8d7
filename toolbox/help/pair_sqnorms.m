%PAIR_SQNORMS Squared Euclidean distances of indexed column pairs.
%   D = PAIR_SQNORMS(X, P) returns, for a data matrix X whose columns are
%   points and a 2 x K pair matrix P of 1-based column indices of X, the
%   K x 1 vector D with D(i) = sum((X(:, P(1, i)) - X(:, P(2, i))).^2).
%
%   The sum is formed in four lane sums (rows 1, 5, 9, ... in the first,
%   2, 6, 10, ... in the second, and so on, the rows after the last full
%   group of four in the third), added as (S1 + S2) + (S3 + S4). Its last
%   bits can therefore differ from those of sum(...) in Octave or MATLAB,
%   and are the same on every call and every machine.
%
%   Indices are truncated toward zero, so 3.9 selects column 3. X and P
%   must be real, full double arrays; P must hold two indices per column,
%   each in 1..size(X, 2). Inputs that break these rules raise an error
%   with identifier pair_sqnorms:<reason> and nothing is computed. A K x 2 P
%   with K other than 2 (one pair a row) is still read one pair a column, as
%   two pairs of consecutive values, with the warning
%   pair_sqnorms:pairsInRows: pass P' instead, or silence it with
%   warning('off', 'pair_sqnorms:pairsInRows').
%
%   Example:
%      X = [0 1 3; 0 0 4];
%      pair_sqnorms(X, [1 1 2; 2 3 2])     % returns [1; 25; 0]
%
%   See also PAIR_SQNORMS_CAPPED.

% This file holds the help text only; the compiled pair_sqnorms runs.
error('pair_sqnorms: the compiled kernel is not on the path; build it first.');
