%OVERSHOOT_ANCHORWISE Summed excess of values over anchors, anchor by anchor.
%   T = OVERSHOOT_ANCHORWISE(A, B, ROWS) returns, for an anchor matrix A
%   (M_A x N), a list ROWS of L 1-based rows of A and a value matrix B
%   (M_B x L, any M_B), the 1 x N row T with
%      T(i) = sum over j and s of B(s, j) - A(ROWS(j), i), for every
%             B(s, j) > A(ROWS(j), i).
%   Anchor j is paired with column j of B, and every column of A walks the
%   whole of B; see OVERSHOOT_COLUMNWISE for the other pairing. A row
%   listed twice is two anchors, each with its own column of B.
%
%   The total of column i runs over the anchors in the order of ROWS and,
%   for each, over the rows of B(:, j) from the top, each term folded in
%   as (b + T(i)) - a. Its last bits follow that order, not those of a
%   sum of separately formed differences.
%
%   The row of anchor j in column i is trunc((M_A*(i-1) + ROWS(j)) - 1)
%   + 1 of that column: ROWS(j) itself, truncated, for whole rows and
%   small arrays. When size(B, 2) differs from numel(ROWS) the call raises
%   "2nd dimension of 2nd vector must equal 1st dimension of 1st input".
%   A, B and ROWS must be real, full double arrays and every row must lie
%   in 1..M_A (and read inside A); inputs that break these rules raise an
%   error with identifier overshoot_anchorwise:<reason>. Only T is
%   returned.
%
%   Example:
%      overshoot_anchorwise([1 10; 2 20], [2 5; 4 1], [1 2])   % [7 0]
%
%   See also OVERSHOOT_COLUMNWISE.

% This file holds the help text only; the compiled overshoot_anchorwise runs.
error('overshoot_anchorwise: the compiled kernel is not on the path; build it first.');
