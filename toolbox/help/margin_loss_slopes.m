%MARGIN_LOSS_SLOPES Smoothed hinge loss of given margins, with weights.
%
%   [L, W] = MARGIN_LOSS_SLOPES(M) returns the smoothed hinge loss L of the
%   margins, as MARGIN_LOSS sums it, and the N x 1 column W of their
%   weights, the negated slopes of the loss:
%      m <= 0 (also -0 and -Inf):  W(i) = 1
%      0 < m < 1:                  W(i) = 1 - m
%      m >= 1, Inf and NaN:        W(i) = 0, no loss term
%
%   The margins are the first N = size(M, 2) values of M in storage order,
%   as in MARGIN_LOSS_SPLIT and unlike MARGIN_LOSS: a row vector is read
%   whole, of a column vector only the first value is used. M must be a
%   real, full double array. An array with columns but no rows
%   (zeros(0, 3)) holds fewer values than it has columns: it is rejected
%   with the error margin_loss_slopes:tooFewElements rather than taken as
%   holding no margins. Errors have identifier margin_loss_slopes:<reason>.
%   A column of more than one value, of which only the first is read, raises
%   the warning margin_loss_slopes:firstElementOnly: pass M(:)' to read it
%   all, or silence it with
%   warning('off', 'margin_loss_slopes:firstElementOnly').
%
%   Example:
%      [L, W] = margin_loss_slopes([-1, 0.25, 2, NaN])
%      % L = 1.78125, W = [1; 0.75; 0; 0]
%
%   See also MARGIN_LOSS, MARGIN_LOSS_SPLIT.

% This file holds the help text only; the compiled margin_loss_slopes runs.
error('margin_loss_slopes: the compiled kernel is not on the path; build it first.');
