%BIN_TOTALS Sums of values into bins.
%   T = BIN_TOTALS(V, BINS, B) returns the B x 1 column T whose element j
%   is the sum of the values V(i) with trunc(BINS(i)) = j, for i = 1 up to
%   size(V, 1): a column of values is read whole, of a matrix the first
%   column is used, and a 1 x n row has one value. Bins that receive no
%   value hold 0. A row of more than one value, of which only the first is
%   binned, raises the warning bin_totals:firstElementOnly: pass V(:) to bin
%   it all, or silence it with
%   warning('off', 'bin_totals:firstElementOnly').
%
%   Each bin is a running double sum fed in value order from 0, so its
%   last bits follow that order: values 1e16, 1, 1 into one bin give 1e16.
%
%   V and BINS must be real, full double arrays, BINS must hold at least
%   size(V, 1) indices, each in 1..B after truncation, and B must be a
%   real numeric scalar (of any class) whose integer part is 0 or more.
%   Inputs that break these rules raise an error with identifier
%   bin_totals:<reason> and nothing is computed.
%
%   Example:
%      bin_totals([1; 2; 3; 4], [2; 1; 2; 3], 4)   % returns [2; 4; 4; 0]

% This file holds the help text only; the compiled bin_totals runs.
error('bin_totals: the compiled kernel is not on the path; build it first.');
