function [out, tested, local] = within_block(Y, reach, anchors, others, narrow)
%WITHIN_BLOCK One block of the impostor search: the pairs within reach.
%   OUT = WITHIN_BLOCK(Y, REACH, ANCHORS, OTHERS) compares each point
%   i = ANCHORS(b) with each point l = OTHERS(r) (columns of the d x n
%   mapped points Y) and returns the 1 x 2 cell {PAIRS, CLOCK}. PAIRS is a
%   cell of two 2 x P matrices, anchor first: the pairs (i, l) with
%   d < REACH(i), by i, then by l, and the pairs (l, i) with d < REACH(l),
%   by i, then by l, where d is the squared distance of the pair summed by
%   PAIR_SQNORMS_CAPPED with the threshold max(REACH(l), REACH(i)) - 1 (past
%   it the pair is out of reach of both). CLOCK has one field per kernel,
%   pair_sqnorms_capped, a struct of the seconds spent in it and its number
%   of calls (0 or 1).
%
%   [OUT, TESTED] = WITHIN_BLOCK(...) also gives the number of pairs that
%   the kernel summed (those left by the filter below), and [OUT, TESTED,
%   LOCAL] the same pairs as positions in [ANCHORS; OTHERS], a cell of two
%   2 x P matrices.
%
%   WITHIN_BLOCK(..., true) gives PAIRS as uint32 (where Y has fewer than
%   2^32 columns): half the bytes to send.
%
%   The kernel runs on a few percent of the pairs only: those that a
%   blocked product in single precision cannot rule out. The product bounds
%   each pair's squared distance from below with a margin that covers all
%   of its rounding (see below), so every pair the kernel would find within
%   reach survives it; the kernel then decides on the survivors with the
%   same threshold and the same comparisons, in the same order, as it would
%   on the whole block. The pairs are those of the kernel on every pair of
%   the block, bit for bit.
%
%   No state is kept between calls: the function runs in worker processes
%   as well.

if nargin < 5
  narrow = false;
end
anchors = anchors(:);
others = others(:);
m = numel(others);
b = numel(anchors);
reach = reshape(reach, 1, []);
reach_others = reach(others)';
reach_anchors = reach(anchors)';
seconds = 0;
calls = 0;
tested = 0;
forward = zeros(2, 0);
backward = zeros(2, 0);
local = {zeros(2, 0), zeros(2, 0)};
if m > 0 && b > 0
  Yo = Y(:, others);
  Ya = Y(:, anchors);
  near = survivors(Yo, Ya, reach_others, reach_anchors);
  tested = numel(near);
  if tested > 0
    % Survivor near = (a - 1) * m + l is anchor a and other l; the anchors come after the
    % others in the data matrix of the kernel.
    a = ceil(near / m);
    l = near - (a - 1) * m;
    either = max(reach_others(l), reach_anchors(a));
    started = tic;
    D = pair_sqnorms_capped([Yo, Ya], [m + a, l]', either - 1);
    seconds = toc(started);
    calls = 1;
    within = D < either;
    a = a(within);
    l = l(within);
    D = D(within);
    ahead = D < reach_anchors(a);
    behind = D < reach_others(l);
    % (Two columns put side by side and turned are much faster than two rows stacked.)
    forward = [anchors(a(ahead)), others(l(ahead))]';
    backward = [others(l(behind)), anchors(a(behind))]';
    if nargout > 2
      local = {[a(ahead), b + l(ahead)]', [b + l(behind), a(behind)]'};
    end
  end
end
if narrow && size(Y, 2) < 2^32
  forward = uint32(forward);
  backward = uint32(backward);
end
out = {{forward, backward}, ...
       struct('pair_sqnorms_capped', struct('seconds', seconds, 'calls', calls))};
end

function near = survivors(Yo, Ya, ro, ra)
% The positions (a - 1) * m + l, ascending, of the pairs (anchor a, other l) of the block
% whose squared distance from the kernel can be below max(ro(l), ra(a)).
%
% The kernel's bound is the threshold plus 1: (E - 1) + 1 for a pair's reach E = max(ro, ra).
% For E >= 0.5 that is E, or the float just below it, so the kernel finds the pair only if
% its full sum D is below E. For E < 0.5 the rounded bound can lie well below E, and a
% partial sum between the two is returned as the pair's distance: those pairs (both reaches
% below 0.5 or NaN) are all kept.
%
% The filter works on the block's points scaled and rounded to single (SINGLE_POINTS, whose
% slack covers every rounding below), with the thresholds scaled by sigma^2, and bounds each
% pair's threshold by a sum alpha(a) + beta(l) >= max(ra(a), ro(l)): beta = max(ro, theta),
% alpha = max(0, ra - theta), theta the median of the block's reaches (nearly exact for
% reaches near it), both capped at 6 (a pair of points of squared norms at most 1.01 is at
% most 4.05 apart, so a threshold of 6 keeps it whatever its distance). One product of the
% matrices [2 x_l; beta(l) - |x_l|^2] and [x_a; 1] gives 2 x_l' x_a - |x_l|^2 + beta(l) =
% |x_a|^2 + beta(l) - s~ (s~ the squared distance of the rounded points), and a pair
% survives where it exceeds |x_a|^2 - alpha(a) - slack. Blocks that the filter cannot bound
% skip it: every pair goes to the kernel.
m = numel(ro);
b = numel(ra);
F = single_points([Yo, Ya]);
if isempty(F)
  near = (1:m * b)';
  return
end
Xo = F.X(:, 1:m);
Xa = F.X(:, m + 1:end);
no = F.norms(1:m);
na = F.norms(m + 1:end);
sigma = F.sigma;
ro_x = (ro * sigma) * sigma;
ra_x = (ra * sigma) * sigma;
cap = 6;
theta = median(max([ro_x; ra_x], 0));
beta = min(cap, max(ro_x, theta));
alpha = min(cap, max(0, ra_x - theta));
bar = single(na' - alpha - F.slack)';
% The others in rows, the anchors in columns: find gives the pairs by anchor, then by other.
A = [2 * Xo; single(beta' - no)];
K = A' * [Xa; ones(1, b, 'single')];
keep = K > bar;
K = [];
quirk_o = ~(ro >= 0.5);
quirk_a = ~(ra >= 0.5);
if any(quirk_o) && any(quirk_a)
  keep(quirk_o, quirk_a) = true;
end
near = reshape(find(keep), [], 1);
end
