%OVERSHOOT_COLUMNWISE Summed excess of values over anchors, column by column.
%   T = OVERSHOOT_COLUMNWISE(A, B, ROWS) returns, for an anchor matrix A
%   (M_A x N), a value matrix B (M_B x N, any M_B) and a list ROWS of
%   1-based rows of A, the 1 x N row T with
%      T(i) = sum over j and s of B(s, i) - A(ROWS(j), i), for every
%             B(s, i) > A(ROWS(j), i).
%   Column i of B is paired with column i of A; see OVERSHOOT_ANCHORWISE
%   for the other pairing. A row listed twice counts twice.
%
%   The total of column i runs over the anchors in the order of ROWS and,
%   for each, over the rows of B(:, i) from the top, each term folded in
%   as (b + T(i)) - a. Its last bits follow that order, not those of a
%   sum of separately formed differences.
%
%   The row of anchor j in column i is trunc((M_A*(i-1) + ROWS(j)) - 1)
%   + 1 of that column: ROWS(j) itself, truncated, for whole rows and
%   small arrays. When size(B, 2) differs from size(A, 2) the call raises
%   "2nd dimension of 2nd vector must equal 1st dimension of 1st input".
%   A, B and ROWS must be real, full double arrays and every row must lie
%   in 1..M_A (and read inside A); inputs that break these rules raise an
%   error with identifier overshoot_columnwise:<reason>. Only T is
%   returned.
%
%   Example:
%      overshoot_columnwise([1 10; 2 20], [2.5 25; 1 10], [1 2 1])   % [3.5 35]
%
%   See also OVERSHOOT_ANCHORWISE.

% This file holds the help text only; the compiled overshoot_columnwise runs.
error('overshoot_columnwise: the compiled kernel is not on the path; build it first.');
