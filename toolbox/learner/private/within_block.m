function out = within_block(Y, reach, anchors, others, P)
%WITHIN_BLOCK One block of the impostor search: the pairs within reach.
%   OUT = WITHIN_BLOCK(Y, REACH, ANCHORS, OTHERS, P) compares each point
%   i = ANCHORS(b) with each point l = OTHERS(r) (of other classes), the
%   squared distance d of columns i and l of Y summed by PAIR_SQNORMS_CAPPED
%   only as far as it must: past REACH(i) and REACH(l), it is out of reach of
%   both. OUT = {{FORWARD, BACKWARD}, CLOCK}: the 2 x P pairs (i, l) with
%   d < REACH(i), by i, then by l, and the pairs (l, i) with d < REACH(l), by
%   i, then by l. P is the pair matrix of the block, PAIR_PATTERN(numel(OTHERS),
%   numel(ANCHORS), 'first').

anchors = anchors(:);
others = others(:);
m = numel(others);
b = numel(anchors);
reach_others = reach(others)';
reach_anchors = reach(anchors);
% Each pair's sum stops past the farther of its two points' reaches (the kernel's bound is the
% threshold plus 1), beyond which the pair is out of reach of both.
either = max(reach_others, reach_anchors);
[clock, D] = kernel_clock(kernel_clock(), 'pair_sqnorms_capped', ...
                          [Y(:, others), Y(:, anchors)], P, either - 1);
% The pairs within either reach (few), in the order of D; their anchors and others from their
% positions (much faster than find's rows and columns).
near = find(reshape(D, m, b) < either);
a = ceil(near / m);
l = near - (a - 1) * m;
d_near = D(near);
forward = d_near < reshape(reach_anchors(a), [], 1);
backward = d_near < reshape(reach_others(l), [], 1);
out = {{[anchors(a(forward))'; others(l(forward))'], ...
        [others(l(backward))'; anchors(a(backward))']}, clock};
end
