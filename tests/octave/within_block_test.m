% Tests of one block of the impostor search (toolbox/learner/private/within_block.m): its
% pairs are those of the kernel pair_sqnorms_capped run on every pair of the block, the same
% pairs in the same order, on inputs chosen to break a filter whose rounding margin falls
% short: points at the scales 1e150 and 1e-150 (and below 2^-1000), points at 1e150 or 1e160
% beside points at 1 in one block, points far from the origin (the product's cancellation),
% pairs at their threshold and one float inside it, reaches of zero, Inf and NaN, negative
% reaches, duplicate points, one to two hundred rows, empty blocks, one anchor or one other,
% reaches far apart in one block, points that are not finite, and clustered data shaped like
% the principal components of images.
%
% A private function is visible to the functions of its parent folder only, so the private
% folder of the learner's sources is put on the path here (Octave accepts it there; the test
% then calls the file itself, not a copy of it).

%!shared private_folder
%! private_folder = fullfile (fileparts (which ('build_kernels')), 'learner', 'private');
%! addpath (private_folder);

%!function pairs = every_pair (Y, reach, anchors, others)
%! % The pairs within reach the plain way: the kernel on every pair, anchor first, with the
%! % threshold max(reach(l), reach(i)) - 1, by anchor, then by other.
%! anchors = anchors(:);
%! others = others(:);
%! reach = reshape (reach, 1, []);
%! [l, a] = ndgrid (1:numel (others), 1:numel (anchors));
%! i = anchors(a(:));
%! j = others(l(:));
%! ra = reshape (reach(i), [], 1);
%! ro = reshape (reach(j), [], 1);
%! either = max (ro, ra);
%! D = pair_sqnorms_capped (Y, [i, j]', either - 1);
%! within = D < either;
%! ahead = within & D < ra;
%! behind = within & D < ro;
%! pairs = {[reshape(i(ahead), [], 1), reshape(j(ahead), [], 1)]', ...
%!          [reshape(j(behind), [], 1), reshape(i(behind), [], 1)]'};
%!endfunction

%!function [Y, reach, class_of] = image_like (n, d, classes, seed)
%! % Clusters with variances falling like those of principal components, and the learner's
%! % reaches: 1.5 (the farthest of the 3 nearest of the same class + 1), the mean of those
%! % squared distances scaled to 1.
%! randn ("state", seed);
%! rand ("state", seed);
%! spread = 1 ./ sqrt (1:d)';
%! class_of = sort (mod (0:n - 1, classes) + 1);
%! centres = 0.8 * spread .* randn (d, classes);
%! Y = centres(:, class_of) + spread .* randn (d, n);
%! Y = Y(:, randperm (n));
%! class_of = class_of(randperm (n));
%! D = sum (Y .^ 2, 1)' + sum (Y .^ 2, 1) - 2 * (Y' * Y);
%! D(class_of' != class_of | logical (eye (n))) = Inf;
%! D = sort (D, 1);
%! targets = D(1:3, :);
%! scale = mean (targets(:));
%! Y = Y / sqrt (scale);
%! reach = 1.5 * (max (targets, [], 1) / scale + 1);
%!endfunction

%!function reach = at_threshold (Y, reach, anchors, others)
%! % Reaches that put one pair of each anchor and of each other at its threshold: the
%! % kernel's own full distance of the pair (not within reach) or the next float above it
%! % (within reach, by one unit in the last place), in turn.
%! m = numel (others);
%! for k = 1:numel (anchors)
%!   D = pair_sqnorms_capped (Y, [anchors(k); others(mod (k, m) + 1)], Inf);
%!   reach(anchors(k)) = D + mod (k, 2) * eps (D);
%! endfor
%! for k = 1:m
%!   D = pair_sqnorms_capped (Y, [anchors(mod (3 * k, numel (anchors)) + 1); others(k)], Inf);
%!   reach(others(k)) = D + mod (k + 1, 2) * eps (D);
%! endfor
%!endfunction

%!function check (Y, reach, anchors, others, name)
%! out = within_block (Y, reach, anchors, others);
%! expected = every_pair (Y, reach, anchors, others);
%! narrow = within_block (Y, reach, anchors, others, true);
%! assert (isa (narrow{1}{1}, 'uint32') && isa (narrow{1}{2}, 'uint32'), name);
%! if ! isequal (cellfun (@double, narrow{1}, 'UniformOutput', false), out{1})
%!   error ("%s: the uint32 pairs differ", name);
%! endif
%! assert (iscell (out) && numel (out) == 2, name);
%! assert (size (out{1}{1}, 1) == 2 && size (out{1}{2}, 1) == 2, name);
%! if ! isequal (out{1}, expected)
%!   error ("%s: %d and %d pairs, expected %d and %d", name, columns (out{1}{1}), ...
%!          columns (out{1}{2}), columns (expected{1}), columns (expected{2}));
%! endif
%!endfunction

## The learner's kind of block, and the same at other scales and with other reaches.
%!test
%! [Y, reach, class_of] = image_like (900, 50, 3, 1);
%! anchors = find (class_of == 1);
%! others = find (class_of > 1);
%! spread = exp (linspace (log (1e-3), log (1e3), numel (reach)));
%! spread = spread(randperm (numel (reach)));
%! mixed = Y;
%! mixed(:, 1:2:end) *= 1e150;
%! offset = Y + 300 * randn(rows(Y), 1);
%! overflowing = Y;
%! overflowing(:, 1:2:end) *= 1e160;
%! cases = {
%!   "image-like points", Y, reach
%!   "points at 1e150", 1e150 * Y, 1e300 * reach
%!   "points at 1e-150, reaches at 1e-300", 1e-150 * Y, 1e-300 * reach
%!   "points at 1e-150, reaches near 1", 1e-150 * Y, reach
%!   "points at 2^-1060, reaches near 1", pow2(-1060) * Y, reach
%!   "points at 2^-1000, reaches at 2^-2000", pow2(-1000) * Y, pow2(-1000) * (pow2(-1000) * reach)
%!   "points at 1e150 and at 1 in one block", mixed, 1e300 * reach .* (mod(1:900, 3) == 0) + reach
%!   "points at 1e160 (squares overflow) and at 1", overflowing, reach
%!   "reaches from 1e-3 to 1e3", Y, spread
%!   "points far from the origin", offset, reach
%!   "points far from the origin, reaches at thresholds", offset, ...
%!       at_threshold(offset, reach, anchors, others)
%!   "reaches at thresholds", Y, at_threshold(Y, reach, anchors, others)
%!   "reaches at thresholds at 1e150", 1e150 * Y, at_threshold(1e150 * Y, reach, anchors, others)
%!   "reaches at thresholds at 2^-490", pow2(-490) * Y, ...
%!       at_threshold(pow2(-490) * Y, reach, anchors, others)
%!   "reaches of zero", Y, zeros(size(reach))
%!   "reaches of zero and at thresholds", Y, ...
%!       at_threshold(Y, reach, anchors, others) .* (mod(1:900, 2) == 0)
%!   "one reach Inf", Y, [Inf, reach(2:end)]
%!   "reaches Inf and NaN", Y, reach .* [1 Inf NaN 1 1](mod(0:899, 5) + 1)
%!   "every reach NaN", Y, NaN(size(reach))
%!   "every reach Inf", Y, Inf(size(reach))
%!   "negative reaches", Y, reach - 2
%!   "a column of reaches", Y, reach'
%! };
%! for c = 1:rows (cases)
%!   check (cases{c, 2}, cases{c, 3}, anchors, others, cases{c, 1});
%! endfor

## Duplicate points: distance zero, within any positive reach, also a tiny one.
%!test
%! [Y, reach] = image_like (300, 20, 2, 2);
%! Y = [Y, Y(:, 1:50), Y(:, 1:50)];
%! anchors = [1:50, 301:350];
%! others = [351:400, 51:300];
%! base = [reach, reach(1:50), reach(1:50)];
%! for scale = [1, 1e-3, 1e-320, 0]
%!   check (Y, scale * base, anchors, others, sprintf ("duplicates, reaches times %g", scale));
%! endfor

## Points of one norm facing each other, at the largest distance the scaled points can be
## apart, all within a reach far beyond it.
%!test
%! randn ("state", 7);
%! V = randn (50, 300);
%! V = 0.995 * V ./ sqrt (sum (V .^ 2, 1));
%! for scale = [1, 1e150]
%!   check (scale * [V, -V], 1e10 * scale ^ 2 * ones (1, 600), 1:300, 301:600, ...
%!          sprintf ("facing points at %g", scale));
%! endfor

## Rows: fewer than one group of four (no early stop), a remainder, and two hundred rows.
%!test
%! for d = [1 3 5 8 200]
%!   [Y, reach, class_of] = image_like (400, d, 2, 3 + d);
%!   anchors = find (class_of == 1);
%!   others = find (class_of == 2);
%!   check (Y, reach, anchors, others, sprintf ("%d rows", d));
%!   check (Y, at_threshold (Y, reach, anchors, others), anchors, others, ...
%!          sprintf ("%d rows at thresholds", d));
%! endfor

## Empty blocks and one anchor; the clock of the kernel.
%!test
%! [Y, reach] = image_like (200, 10, 2, 4);
%! out = within_block (Y, reach, [], 1:200);
%! assert (out{1}, {zeros(2, 0), zeros(2, 0)});
%! assert (out{2}.pair_sqnorms_capped, struct ("seconds", 0, "calls", 0));
%! out = within_block (Y, reach, 1:10, zeros (1, 0));
%! assert (out{1}, {zeros(2, 0), zeros(2, 0)});
%! check (Y, reach, 7, 101:200, "one anchor");
%! check (Y, reach, 7, 101, "one pair");
%! check (Y, reach, 1:100, 150, "one other");
%! out = within_block (Y, reach, 1:100, 101:200);
%! assert (out{2}.pair_sqnorms_capped.calls, 1);
%! assert (out{2}.pair_sqnorms_capped.seconds >= 0);

## Points that are not finite: the pairs of the kernel still, NaN and Inf distances excluded.
%!test
%! [Y, reach] = image_like (200, 10, 2, 5);
%! Y(3, 5) = Inf;
%! Y(1, 120) = NaN;
%! check (Y, reach, 1:100, 101:200, "Inf and NaN in points");
%! Y(3, 5) = realmax;
%! check (Y, reach, 1:100, 101:200, "realmax in a point");

## The learner's block shape: 1024 anchors against 1024 others of later classes.
%!test
%! [Y, reach, class_of] = image_like (3000, 50, 3, 6);
%! anchors = find (class_of == 1);
%! others = find (class_of > 1);
%! check (Y, reach, anchors(1:min (1000, end)), others(1:1024), "a full block");

%!test
%! rmpath (private_folder);
