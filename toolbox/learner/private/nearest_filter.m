function filter = nearest_filter(Y, m, chunk, b, least)
%NEAREST_FILTER The filter of NEAREST_BLOCK for the references Y(:, 1:M) and queries after them.
%   FILTER = NEAREST_FILTER(Y, M, CHUNK, B) gives, from SINGLE_POINTS(Y),
%   FILTER.A = [-2 x_r; |x_r|^2] for the references x_r (the second row
%   rounded to single), FILTER.Q the queries x_q and FILTER.slack; A' *
%   [x_q; 1] is |x_r|^2 - 2 x_r' x_q = s~ - |x_q|^2 (s~ the squared distance
%   of the rounded points). Where SINGLE_POINTS gives no bound, or the
%   references are fewer than LEAST (default 4,096: on fewer a filter costs
%   more than it saves), A is empty and the blocks rank the references by
%   the kernel's own distances; where they are also one chunk,
%   FILTER.pattern pairs them with the B queries of the largest block
%   (its first M * b columns are those of a block of b queries placed after
%   the references). FILTER.chunk is the number of references a block meets
%   at a time.

filter = struct('A', [], 'Q', [], 'slack', 0, 'chunk', chunk, 'pattern', []);
if nargin < 5
  least = 4096;
end
F = [];
if m >= least
  F = single_points(Y);
end
if ~isempty(F)
  filter.A = [-2 * F.X(:, 1:m); single(F.norms(1:m))];
  filter.Q = F.X(:, m + 1:end);
  filter.slack = F.slack;
elseif m <= chunk
  % (Two columns put side by side and turned are much faster than two rows stacked.)
  filter.pattern = [repmat((1:m)', b, 1), reshape(repmat(m + (1:b), m, 1), [], 1)]';
end
end
