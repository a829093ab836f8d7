function F = single_points(Y)
%SINGLE_POINTS The points in single precision, for a search's filter with a bounded rounding.
%   F = SINGLE_POINTS(Y) scales the columns of Y by a power of two sigma (exact
%   but for underflow) so that their squared norms are at most 1, and rounds
%   them to single: F.X = single(sigma * Y), F.norms their squared norms
%   summed in double (exact squares), F.sigma, F.e (sigma = 2^e) and F.slack.
%   F is empty where no such bound holds: points that are not all finite, all
%   below 2^-1000, or too long for it (d us >= 0.01).
%
%   For two columns x, y of F.X with s~ their squared distance, s the
%   squared distance of the unscaled points and D the double sum of the
%   kernels (PAIR_SQNORMS, PAIR_SQNORMS_CAPPED; any order of summation,
%   fused or not), F.slack bounds twice over, in scaled units:
%   - the rounding of the points to single: |s~ - sigma^2 s| <= 4.02 e + e^2
%     with e = 2.02 us + 2 eta sqrt(d), us = 2^-24, eta = 2^-126
%     (underflow, also flushed);
%   - a product of length d + 1 in single over [2 x; w] and [y; 1] with
%     |w| <= 7.02: gs (|x|^2 + |y|^2 + |w|) + (d + 1) eta <= 10 gs
%     + (d + 1) eta (gs = g_(d+1) in single, g_k = k u / (1 - k u)), and
%     the rounding of w to single, at most 7.02 us + eta;
%   - the norms: 2 g, g = g_(d+2) in double (u = 2^-53);
%   - the kernel's own rounding, D >= (1 - g) s - d 2^-1075 (each square
%     through at most d + 1 roundings: a difference, a square and at most
%     d - 1 additions of terms >= 0; and the underflow of the squares), for
%     distances below 6 scaled: 12 g + d sigma^2 2^-1075;
%   - thresholds scaled and subtracted in double (below 1e-13), and one
%     more rounding to single of a value below 7.1 (7.1 us + eta).
%   Two points of squared norms at most 1.01 are at most 4.05 apart.

[d, n] = size(Y);
F = [];
us = pow2(-24);
if (d + 1) * us >= 0.01 || n == 0
  return
end
% sigma = 2^e puts the largest squared norm in [1/4, 1]. Where the squares overflow or
% underflow, the points are first brought to a largest magnitude in [1/2, 1) (points below
% 2^-1000 have no such factor).
norms = dot(Y, Y, 1);
if isfinite(sum(norms)) && max(norms) >= pow2(-900)
  [~, e2] = log2(max(norms));
  e = -ceil(e2 / 2);
else
  top = max([0; abs(Y(:))]);
  [~, e1] = log2(top);
  norms = dot(Y * pow2(-e1), Y * pow2(-e1), 1);
  if ~isfinite(sum(norms)) || e1 < -1000
    return
  end
  [~, e2] = log2(max(norms));
  e = -e1 - ceil(e2 / 2);
end
X = single(Y * pow2(e));
norms = dot(double(X), double(X), 1);
if ~(max(norms) <= 1.01)
  return
end
eta = pow2(-126);
gs = (d + 1) * us / (1 - (d + 1) * us);
gd = (d + 2) * pow2(-53) / (1 - (d + 2) * pow2(-53));
slack = 2 * (10 * gs + 24 * us + 12 * (d + 2) * eta + 14 * gd + d * pow2(2 * e - 1074) + 1e-12);
F = struct('X', X, 'norms', norms, 'sigma', pow2(e), 'e', e, 'slack', slack);
end
