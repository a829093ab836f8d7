%MARGIN_LOSS Smoothed hinge loss of given margins.
%   L = MARGIN_LOSS(M) returns the sum over the margins m of the smoothed
%   hinge loss:
%      0.5 - m            for m <= 0 (also -0 and -Inf),
%      (1 - m)^2 / 2      for 0 < m < 1, formed as u * (u * 0.5), u = 1 - m,
%      nothing            for m >= 1, Inf and NaN.
%   The terms are added one by one in the order of the margins, starting
%   from 0, so the last bits can differ from those of sum(...).
%
%   The margins are the first size(M, 1) values of M in storage order: a
%   column vector is read whole, of a row vector only the first value is
%   used, and of a matrix only its first column. M must be a real, full
%   double array. An array with rows but no columns (zeros(3, 0)) holds
%   fewer values than it has rows: it is rejected with the error
%   margin_loss:tooFewElements rather than taken as holding no margins.
%   Errors have identifier margin_loss:<reason>. A row of more than one
%   value, of which only the first is read, raises the warning
%   margin_loss:firstElementOnly: pass M(:) to read it all, or silence it
%   with warning('off', 'margin_loss:firstElementOnly').
%
%   Example:
%      margin_loss([-1; 0.25; 2; NaN])   % returns 1.78125
%      margin_loss([-1, 0.25, 2, NaN])   % returns 1.5: one row, one margin
%
%   See also MARGIN_LOSS_SLOPES, MARGIN_LOSS_SPLIT, PAIR_MARGIN_LOSS.

% This file holds the help text only; the compiled margin_loss runs.
error('margin_loss: the compiled kernel is not on the path; build it first.');
