%METRIC_TRIPLET_UPDATE One pass of stochastic sub-gradient steps over triplets.
%   W = METRIC_TRIPLET_UPDATE(X, TRIPLETS, W0, P, ORDER, T0, LAMBDA) starts
%   from the symmetric d x d metric W0 and takes one step for each of the T
%   columns of the 3 x T triplet array TRIPLETS, and returns the d x d metric
%   it reaches. Only the lower triangle of W0 (with the diagonal) is read;
%   the result is exactly symmetric.
%
%   X is the d x n data matrix, its columns the points. Column p of TRIPLETS
%   holds 1-based column numbers (i, j, k) of X: an anchor, a near point and
%   a far point. Step t uses triplet p = ORDER(t); its near point is shifted
%   to v = X(:, j) + P(:, p). With D(x, y) = (x - y)' * W * (x - y), the
%   step count s = T0 + t and the rate eta = 1 / (LAMBDA * s), a step whose
%   triplet has D(X(:, i), v) + 1 >= D(X(:, i), X(:, k)) sets
%      W = (1 - eta) * W - LAMBDA * eta * G,
%      G = (X(:, i) - v) * (X(:, i) - v)' - (X(:, i) - X(:, k)) * (X(:, i) - X(:, k))';
%   any other step (also one where a side is NaN) leaves W as it is.
%
%   T0 is truncated toward zero to a 32-bit integer; NaN and values outside
%   that range count as -2147483648. T0 and LAMBDA may be of any numeric
%   class. LAMBDA * s = 0 at an updating step leaves non-finite values.
%
%   The products and sums run through the BLAS loaded in Octave or MATLAB,
%   so their last bits are that BLAS's. The kernel is built for the width of
%   that BLAS's integers (32 bits for Octave, 64 for MATLAB) and refuses to
%   run on a BLAS of the other width; with 32-bit integers d * d must stay
%   below 2^31.
%
%   X, TRIPLETS, W0, P and ORDER must be real, full double arrays; ORDER
%   holds at least T values in 1..T, every visited triplet holds indices in
%   1..n, W0 at least d * d values, P at least d values per visited triplet
%   column, d >= 1 when T >= 1, and T0 + T <= 2147483647. Inputs that break
%   these rules raise an error with identifier metric_triplet_update:<reason>
%   and nothing is computed. A K x 3 TRIPLETS with K other than 3 (one
%   triplet a row) is still read one triplet a column, as three triplets of
%   consecutive values, with the warning
%   metric_triplet_update:tripletsInRows: pass TRIPLETS' instead, or silence
%   it with warning('off', 'metric_triplet_update:tripletsInRows').
%
%   Example:
%      X = [1 0 0; 0 0 1];
%      metric_triplet_update(X, [1; 2; 3], eye(2), [0; 0], 1, 0, 1)
%      % one updating step with eta = 1: returns [0 -1; -1 1]
%
%   See also TRIPLET_RANK1_SUM.

% This file holds the help text only; the compiled metric_triplet_update runs.
error('metric_triplet_update: the compiled kernel is not on the path; build it first.');
