function filter = nearest_filter(Y, m)
%NEAREST_FILTER The filter of NEAREST_BLOCK for the references Y(:, 1:M) and queries after them.
%   FILTER = NEAREST_FILTER(Y, M) gives, from SINGLE_POINTS(Y), FILTER.A =
%   [2 x_r; -|x_r|^2] for the references x_r (the second row rounded to
%   single), FILTER.Q the queries x_q, and FILTER.slack. A' * [x_q; 1] is
%   2 x_r' x_q - |x_r|^2 = |x_q|^2 - s~ (s~ the squared distance of the
%   rounded points). FILTER is [] where SINGLE_POINTS gives no bound.

filter = [];
F = single_points(Y);
if isempty(F)
  return
end
filter = struct('A', [2 * F.X(:, 1:m); single(-F.norms(1:m))], 'Q', F.X(:, m + 1:end), ...
                'slack', F.slack);
end
