%K_LOWEST The k smallest values of every column, with their rows.
%
%   [V, R] = K_LOWEST(A, K) returns, for an M x N data matrix A and a
%   selection size K, the K x N matrix V whose column c holds the K
%   smallest values of A(:, c) in ascending order, and the K x N matrix R
%   of the 1-based rows of A they came from. K is the first element of its
%   input, truncated toward zero.
%
%   Values enter a column's selection one at a time in row order, and only
%   when strictly below the K-th value kept so far; one that enters goes
%   before every kept value equal to it, and the value in the last place
%   drops out. So [V, R] = K_LOWEST([3; 3; 3; 1], 2) gives V = [1; 3] and
%   R = [4; 2]: rows 1 and 2 enter, row 2 before row 1; row 3 is not below
%   the second value kept and stays out; row 4 enters first and pushes out
%   row 1, the last. A run of equal values that is kept thus stands in
%   descending row order (for K = 2 and a column 3, 3, 3: values 3, 3 with
%   rows 2, 1). -0 and +0 are equal and each keeps its sign. +Inf and NaN
%   never enter (-Inf does): slots that receive no value hold Inf with
%   row 0, also when K > M.
%
%   A must be a real, full double array and K a non-empty real double
%   whose integer part is a count of 0 or more; inputs that break these
%   rules raise an error with identifier k_lowest:<reason>.
%
%   Example:
%      [V, R] = k_lowest([3 1; 3 2; 3 0], 2)   % V = [3 0; 3 1], R = [2 3; 1 1]

% This file holds the help text only; the compiled k_lowest runs.
error('k_lowest: the compiled kernel is not on the path; build it first.');
