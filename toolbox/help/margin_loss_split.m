%MARGIN_LOSS_SPLIT Smoothed hinge loss of margins, with weights and slopes.
%
%   [L, W, S] = MARGIN_LOSS_SPLIT(M) returns the smoothed hinge loss L of the
%   margins, as MARGIN_LOSS sums it, with the weight W(i) and the slope S(i)
%   of each margin as N x 1 columns:
%      m <= 0 (also -0 and -Inf):  W(i) = 1,      S(i) = -1
%      0 < m < 1:                  W(i) = 1 - m,  S(i) = m - 1
%      m >= 1, Inf and NaN:        W(i) = 0,      S(i) = 0, no loss term
%   S is the derivative of the loss term in m and W its negation.
%
%   The margins are the first N = size(M, 2) values of M in storage order,
%   unlike MARGIN_LOSS, which counts rows: a row vector is read whole, of a
%   column vector only the first value is used. M must be a real, full
%   double array. An array with columns but no rows (zeros(0, 3)) holds
%   fewer values than it has columns: it is rejected with the error
%   margin_loss_split:tooFewElements rather than taken as holding no
%   margins. Errors have identifier margin_loss_split:<reason>. A column of
%   more than one value, of which only the first is read, raises the warning
%   margin_loss_split:firstElementOnly: pass M(:)' to read it all, or
%   silence it with warning('off', 'margin_loss_split:firstElementOnly').
%
%   Example:
%      [L, W, S] = margin_loss_split([-1, 0.25, 2, NaN])
%      % L = 1.78125, W = [1; 0.75; 0; 0], S = [-1; -0.75; 0; 0]
%
%   See also MARGIN_LOSS, MARGIN_LOSS_SLOPES.

% This file holds the help text only; the compiled margin_loss_split runs.
error('margin_loss_split: the compiled kernel is not on the path; build it first.');
