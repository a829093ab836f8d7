function filter = nearest_filter(Y, m, chunk)
%NEAREST_FILTER The filter of NEAREST_BLOCK for the references Y(:, 1:M) and queries after them.
%   FILTER = NEAREST_FILTER(Y, M, CHUNK) gives, from SINGLE_POINTS(Y),
%   FILTER.A = [-2 x_r; |x_r|^2] for the references x_r (the second row
%   rounded to single), FILTER.Q the queries x_q and FILTER.slack; A' *
%   [x_q; 1] is |x_r|^2 - 2 x_r' x_q = s~ - |x_q|^2 (s~ the squared distance
%   of the rounded points). Where SINGLE_POINTS gives no bound, A is empty
%   and the blocks rank the references by the kernel's own distances.
%   FILTER.chunk is the number of references a block meets at a time.

filter = struct('A', [], 'Q', [], 'slack', 0, 'chunk', chunk);
F = single_points(Y);
if ~isempty(F)
  filter.A = [-2 * F.X(:, 1:m); single(F.norms(1:m))];
  filter.Q = F.X(:, m + 1:end);
  filter.slack = F.slack;
end
end
