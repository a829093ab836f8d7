%PAIR_MARGIN_LOSS_SLOPES Pair hinge loss with grouped weights and slopes.
%
%   [L, W, S] = PAIR_MARGIN_LOSS_SLOPES(X, P, T, G, C, K) returns the loss L
%   of PAIR_MARGIN_LOSS(X, P, T), bit for bit the same, and two
%   NP x K matrices, NP being the number of pairs (columns of P):
%      W(i, G(i)) = the weight of pair i's margin (1, or 1 - m when
%                   0 < m < 1), all else 0;
%      S(i, C)    = its slope (-1, or m - 1 when 0 < m < 1), all else 0.
%   A pair whose margin is 1 or more, Inf or NaN adds no loss and leaves
%   its row of W and S at 0. C is one column for all pairs; K is the
%   number of columns of W and S.
%
%   The group of pair i is the column fix(G(i) - 1) + 1, so 2.7 selects
%   column 2 and 0.5 column 1; the slope column is fix(C), so 2.9 selects
%   column 2. Pair indices are truncated toward zero, as in
%   PAIR_MARGIN_LOSS. A K x 2 P with K other than 2 (one pair a row) is
%   still read one pair a column, as two pairs of consecutive values, with
%   the warning pair_margin_loss_slopes:pairsInRows: pass P' instead, or
%   silence it with warning('off', 'pair_margin_loss_slopes:pairsInRows').
%
%   X, P, T and G must be real, full double arrays; P must hold two indices
%   per column, each in 1..size(X, 2), and T and G at least NP values each.
%   C and K are numeric scalars of any class: C must be finite and K finite
%   and not negative, small enough for W and S to be held in memory. Group
%   indices and the slope column are used only by pairs with a margin below
%   1, so when every margin is 1 or more K may be 0, C any finite value
%   and G anything. But a pair with a margin below 1 whose group lies
%   outside 1..K, or the slope column outside 1..K while such a pair
%   exists, raises an error naming that pair, and no result is returned.
%   Errors have identifier pair_margin_loss_slopes:<reason>.
%
%   Example:
%      X = [0 1 3; 0 0 4];
%      [L, W, S] = pair_margin_loss_slopes(X, [1 1 2 1; 2 3 2 3], ...
%                                          [0.5 30 0.25 2], [2 1 2 1], 3, 3)
%      % L = 6.375; W(1, 2) = 0.5, W(2, 1) = 1, W(3, 2) = 1;
%      % S(:, 3) = [-0.5; -1; -1; 0]
%
%   See also PAIR_MARGIN_LOSS, MARGIN_LOSS_SPLIT.

% This file holds the help text only; the compiled pair_margin_loss_slopes runs.
error('pair_margin_loss_slopes: the compiled kernel is not on the path; build it first.');
