function maps = covariance_maps(X, class_of, shrink, pooled)
%COVARIANCE_MAPS One map per class from its own and the pooled within-class covariance.
%   MAPS = COVARIANCE_MAPS(X, CLASS_OF, SHRINK, POOLED) gives the d x d x C
%   stack whose map c is that of the inverse of (1 - POOLED) * S_c + POOLED * S,
%   S_c the covariance of class c about its mean, S the within-class
%   covariance of all points, each eigenvalue raised by SHRINK times their
%   mean: rows by decreasing eigenvalue of the metric. POOLED = 1 gives every
%   class the same map (stored once: MAPS is then d x d). A class whose blend
%   is zero raises class_metrics:singular.

[d, n] = size(X);
C = max(class_of);
S = zeros(d, d, C);
counts = accumarray(class_of(:), 1)';
for c = 1:C
  members = X(:, class_of == c);
  members = members - mean(members, 2);
  S(:, :, c) = members * members';
end
within = sum(S, 3) / n;
if pooled == 1
  C = 1;
end
maps = zeros(d, d, C);
for c = 1:C
  blend = (1 - pooled) * S(:, :, c) / counts(c) + pooled * within;
  [V, E] = eig((blend + blend') / 2);
  [e, order] = sort(diag(E), 'ascend');
  raised = e + shrink * mean(e);
  if ~all(raised > 0)
    error('class_metrics:singular', ...
          'class_metrics: the covariance of class %d of %d is zero; raise POOLED', c, C);
  end
  maps(:, :, c) = (1 ./ sqrt(raised)) .* V(:, order)';
end
end
