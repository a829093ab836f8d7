%PAIR_MARGIN_LOSS Smoothed hinge loss of pair distances minus thresholds.
%   L = PAIR_MARGIN_LOSS(X, P, T) returns, for a data matrix X whose columns
%   are points, a 2 x K pair matrix P of 1-based column indices of X and K
%   thresholds T, the smoothed hinge loss (see MARGIN_LOSS) of the margins
%   m(i) = d(i) - T(i), where d(i) is the squared distance between columns
%   P(1, i) and P(2, i). The terms are added one by one in pair order.
%
%   Each distance is summed as PAIR_SQNORMS_CAPPED sums it, stopping once
%   it passes T(i) + 1. A pair stopped there has a margin above 1 and adds
%   nothing, exactly as with its full distance, so the stop saves time and
%   never changes L. L equals, bit for bit, the first output of
%   PAIR_MARGIN_LOSS_SLOPES on the same X, P and T. A NaN threshold or a
%   NaN in a pair's columns makes its margin NaN, which adds nothing; a
%   threshold of Inf makes L Inf.
%
%   Indices are truncated toward zero, so 3.9 selects column 3. X, P and T
%   must be real, full double arrays; P must hold two indices per column,
%   each in 1..size(X, 2), and T at least K values. Inputs that break these
%   rules raise an error with identifier pair_margin_loss:<reason> and
%   nothing is computed. A K x 2 P with K other than 2 (one pair a row) is
%   still read one pair a column, as two pairs of consecutive values, with
%   the warning pair_margin_loss:pairsInRows: pass P' instead, or silence it
%   with warning('off', 'pair_margin_loss:pairsInRows').
%
%   Example:
%      X = [0 1 3; 0 0 4];
%      pair_margin_loss(X, [1 1 2 1; 2 3 2 3], [0.5 30 0.25 2])  % 6.375
%
%   See also PAIR_MARGIN_LOSS_SLOPES, PAIR_SQNORMS_CAPPED, MARGIN_LOSS.

% This file holds the help text only; the compiled pair_margin_loss runs.
error('pair_margin_loss: the compiled kernel is not on the path; build it first.');
