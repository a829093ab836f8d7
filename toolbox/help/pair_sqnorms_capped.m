%PAIR_SQNORMS_CAPPED Squared distances of column pairs, stopped past a bound.
%   D = PAIR_SQNORMS_CAPPED(X, P, T) returns, for a data matrix X whose
%   columns are points, a 2 x K pair matrix P of 1-based column indices of X
%   and K thresholds T, the K x 1 vector D of the squared distances between
%   columns P(1, i) and P(2, i), each summed only as far as it needs to go to
%   pass its bound T(i) + 1.
%
%   The squared differences are taken in groups of four rows (1 to 4, 5 to
%   8, ...); each group is summed left to right and added to one running
%   sum, and after every full group the sum is compared with T(i) + 1. The
%   first sum strictly greater than the bound is returned at once, so a D(i)
%   above T(i) + 1 only says that the pair lies beyond its bound: it is not
%   the distance, though never more than it. The rows after the last full
%   group are added without a comparison, and with fewer than four rows no
%   comparison is made. A NaN or Inf threshold gives the full distance. Its
%   last bits can differ from those of PAIR_SQNORMS on the same pair.
%
%   Indices are truncated toward zero, so 3.9 selects column 3. X, P and T
%   must be real, full double arrays; P must hold two indices per column,
%   each in 1..size(X, 2), and T at least K values. Inputs that break these
%   rules raise an error with identifier pair_sqnorms_capped:<reason> and
%   nothing is computed. A K x 2 P with K other than 2 (one pair a row) is
%   still read one pair a column, as two pairs of consecutive values, with
%   the warning pair_sqnorms_capped:pairsInRows: pass P' instead, or silence
%   it with warning('off', 'pair_sqnorms_capped:pairsInRows').
%
%   Example:
%      X = [ones(8, 1), zeros(8, 1)];
%      pair_sqnorms_capped(X, [1 1; 2 2], [0 Inf])   % returns [4; 8]
%
%   See also PAIR_SQNORMS, PAIR_MARGIN_LOSS.

% This file holds the help text only; the compiled pair_sqnorms_capped runs.
error('pair_sqnorms_capped: the compiled kernel is not on the path; build it first.');
