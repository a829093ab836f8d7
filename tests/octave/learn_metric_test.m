% Tests of the metric learner (toolbox/learner/learn_metric.m) and its classifier
% (toolbox/learner/knn_accuracy.m) on a fixed split of the wine data: the loss it reports is
% the objective over all triplets, computed here the plain way, also on the passes that reuse
% the candidates of an earlier search; the loss goes down; the learned metric classifies the
% held-out wines at least as well as the Euclidean metrics; the blocks of the searches, their
% size and the worker processes change nothing but the order of summation (the workers not
% even that); the stopping rule; the start from the within-class metric.

%!shared X, y, learn, Xl, yl, Xh, yh, fixed
%! [X, y] = load_dataset ('wine_data');
%! % The start the data would choose, the validation's stop and the choice of one metric per
%! % class, fixed: these tests follow the passes from a standardised Euclidean start.
%! fixed = struct ('standardise', true, 'within', 0, 'validation', 0, 'per_class', false);
%! learn = stratified_split (y, 2 / 3, 4);
%! Xl = X(:, learn);  yl = y(learn);
%! Xh = X(:, ! learn);  yh = y(! learn);

%!function f = plain_objective (map, X, y, targets, mu)
%! % The objective over every triplet, summed the plain way, per point.
%! Y = map * X;
%! n = columns (X);
%! D = sum (Y .^ 2, 1)' + sum (Y .^ 2, 1) - 2 * (Y' * Y);
%! pull = 0;
%! hinge = 0;
%! for i = 1:n
%!   for j = targets(:, i)'
%!     pull += D(i, j);
%!     m = D(i, y != y(i)) - D(i, j);
%!     hinge += sum ((m <= 0) .* (0.5 - m) + (m > 0 & m < 1) .* (1 - m) .^ 2 / 2);
%!   endfor
%! endfor
%! f = ((1 - mu) * pull + mu * hinge) / n;
%!endfunction

%!function f = plain_hinge (map, X, y, targets)
%! % The plain hinge max(0, 1 + d(i, j) - d(i, l)) over every triplet, per point.
%! Y = map * X;
%! D = sum (Y .^ 2, 1)' + sum (Y .^ 2, 1) - 2 * (Y' * Y);
%! f = 0;
%! for i = 1:columns (X)
%!   for j = targets(:, i)'
%!     f += sum (max (0, 1 + D(i, j) - D(i, y != y(i))));
%!   endfor
%! endfor
%! f /= columns (X);
%!endfunction

%!function [accuracy, predicted] = plain_knn (map, Xl, yl, Xh, yh, k)
%! % k-nearest-neighbour votes, a tie going to the class of the nearest tied neighbour.
%! D = sum ((map * Xl) .^ 2, 1)' + sum ((map * Xh) .^ 2, 1) - 2 * (map * Xl)' * (map * Xh);
%! predicted = zeros (1, columns (Xh));
%! for c = 1:columns (Xh)
%!   [~, order] = sort (D(:, c));
%!   near = yl(order(1:k));
%!   classes = unique (near);
%!   counts = arrayfun (@(v) sum (near == v), classes);
%!   tied = classes(counts == max (counts));
%!   predicted(c) = near(find (ismember (near, tied), 1));
%! endfor
%! accuracy = mean (predicted == yh);
%!endfunction

%!test
%! % The reported loss of a pass is the objective over all triplets at the metric the pass
%! % starts from; the loss goes down and the learned metric beats both Euclidean metrics.
%! [M, info] = learn_metric (Xl, yl, fixed, 'passes', 12);
%! h = info.history;
%! assert (numel (h), 12);
%! for p = [3 7 12]
%!   assert (h(p).loss, plain_objective (h(p - 1).map, Xl, yl, info.targets, 0.5), 1e-9 * h(p).loss);
%! endfor
%! assert (h(end).loss < 0.6 * h(1).loss);
%! assert (M, info.map' * info.map, 1e-12 * norm (M));
%! assert (min (eig ((M + M') / 2)) > -1e-12 * norm (M));
%! d = rows (X);
%! euclidean = knn_accuracy (eye (d), Xl, yl, Xh, yh, 3);
%! standardised = knn_accuracy (diag (1 ./ std (Xl, 0, 2)), Xl, yl, Xh, yh, 3);
%! learned = knn_accuracy (info.map, Xl, yl, Xh, yh, 3);
%! assert (learned >= standardised && standardised > euclidean);

%!test
%! % Target neighbours: the k nearest of the same class in standardised coordinates.
%! [~, info] = learn_metric (Xl, yl, fixed, 'passes', 1);
%! Z = (Xl - mean (Xl, 2)) ./ std (Xl, 0, 2);
%! D = sum (Z .^ 2, 1)' + sum (Z .^ 2, 1) - 2 * (Z' * Z);
%! D(yl' != yl | logical (eye (columns (Z)))) = Inf;
%! [~, order] = sort (D, 1);
%! assert (sort (info.targets, 1), sort (order(1:3, :), 1));

%!test
%! % Started from the within-class metric: the target neighbours are the nearest under it, the
%! % first pass's loss is the objective at it (scaled to a mean squared target distance of 1),
%! % the start's map is reported, and the passes lower the loss from there.
%! [~, info] = learn_metric (Xl, yl, fixed, 'within', 0.5, 'passes', 8, 'tolerance', 0);
%! Z = (Xl - mean (Xl, 2)) ./ std (Xl, 0, 2);
%! S = zeros (rows (Z));
%! for c = unique (yl)
%!   members = Z(:, yl == c) - mean (Z(:, yl == c), 2);
%!   S += members * members';
%! endfor
%! S /= columns (Z);
%! start = sqrtm (inv (S + 0.5 * mean (eig (S)) * eye (rows (Z))));
%! Y = start * Z;
%! D = sum (Y .^ 2, 1)' + sum (Y .^ 2, 1) - 2 * (Y' * Y);
%! D(yl' != yl | logical (eye (columns (Z)))) = Inf;
%! [~, order] = sort (D, 1);
%! assert (sort (info.targets, 1), sort (order(1:3, :), 1));
%! near = D(sub2ind (size (D), info.targets, ones (3, 1) * (1:columns (Z))));
%! map = start ./ std (Xl, 0, 2)' / sqrt (mean (near(:)));
%! h = info.history;
%! assert (h(1).loss, plain_objective (map, Xl, yl, info.targets, 0.5), 1e-9 * h(1).loss);
%! assert (info.start_map' * info.start_map, map' * map, 1e-9 * norm (map' * map));
%! assert (h(end).loss < 0.8 * h(1).loss);

%!test
%! % The stochastic passes lower the plain hinge they descend, which is the loss they report,
%! % and beat the Euclidean metric.
%! [M, info] = learn_metric (Xl, yl, fixed, 'method', 'stochastic', 'passes', 10);
%! h = info.history;
%! for p = [2 10]
%!   assert (h(p).loss, plain_hinge (h(p - 1).map, Xl, yl, info.targets), 1e-9 * h(p).loss);
%! endfor
%! assert (h(end).loss < 0.8 * h(1).loss);
%! assert (min (eig ((M + M') / 2)) > -1e-12 * norm (M));
%! assert (knn_accuracy (info.map, Xl, yl, Xh, yh, 3) > knn_accuracy (eye (rows (X)), Xl, yl, Xh, yh, 3));

%!test
%! % The kernels' classifier agrees with the plain one, ties included (k = 2 ties often).
%! map = diag (1 ./ std (Xl, 0, 2));
%! for k = 1:4
%!   [a, p] = knn_accuracy (map, Xl, yl, Xh, yh, k);
%!   [b, q] = plain_knn (map, Xl, yl, Xh, yh, k);
%!   assert (p, q);
%!   assert (a, b);
%!   % Left out: each of some training points classified by its k nearest among the others.
%!   left = [1, 5, 17, 40, columns(Xl)];
%!   [a, p] = knn_accuracy (map, Xl, yl, [], [], k, struct ('leave_out', left, 'block_pairs', 300));
%!   r = zeros (size (left));
%!   for i = 1:numel (left)
%!     others = setdiff (1:columns (Xl), left(i));
%!     [~, r(i)] = plain_knn (map, Xl(:, others), yl(others), Xl(:, left(i)), yl(left(i)), k);
%!   endfor
%!   assert (p, r);
%!   assert (a, mean (p == yl(left)));
%! endfor

%!test
%! % Passes that keep the candidates of an earlier search (the bound on the metric's movement
%! % allows it) see every triplet within reach: their loss is the objective over all triplets.
%! % (Blocks smaller than the 4,664 differently labelled pairs: else the search keeps them all.)
%! [~, info] = learn_metric (Xl, yl, fixed, 'passes', 15, 'search_reach', 4, 'tolerance', 0, ...
%!                                           'block_pairs', 4000);
%! h = info.history;
%! skipped = find (! [h.searched]);
%! assert (numel (skipped) >= 3);
%! assert (info.searches, nnz ([h.searched]));
%! for p = skipped
%!   assert (h(p).loss, plain_objective (h(p - 1).map, Xl, yl, info.targets, 0.5), 1e-9 * h(p).loss);
%! endfor

%!test
%! % Candidates past max_candidates, as a sample of the search's blocks foretells them: no passes,
%! % the start kept; well below it, the passes as ever. (Blocks of 16 pairs: over 256 of them.)
%! [~, info] = learn_metric (Xl, yl, fixed, 'passes', 3, 'tolerance', 0, 'block_pairs', 16);
%! assert (info.passes, 3);
%! [~, roomy] = learn_metric (Xl, yl, fixed, 'passes', 3, 'tolerance', 0, 'block_pairs', 16, ...
%!                            'max_candidates', 10 * info.candidates);
%! assert (rmfield (roomy.history, 'seconds'), rmfield (info.history, 'seconds'));
%! [M, tight] = learn_metric (Xl, yl, fixed, 'passes', 3, 'block_pairs', 16, ...
%!                            'max_candidates', round (info.candidates / 10));
%! assert ({tight.stopped, tight.passes, tight.best_pass}, {'candidates', 0, 0});
%! assert (tight.map, tight.start_map);
%! assert (M, tight.map' * tight.map);

%!test
%! % With search_every = 3 the searches come at least 3 passes apart; with triplets_every = 3
%! % the triplets chosen at a search (and every 3 passes after it) serve the passes between.
%! [~, info] = learn_metric (Xl, yl, fixed, 'passes', 12, 'tolerance', 0, 'search_every', 3, ...
%!                                           'triplets_every', 3, 'block_pairs', 4000);
%! h = info.history;
%! searched = find ([h.searched]);
%! assert (searched(1), 1);
%! assert (all (diff (searched) >= 3));
%! last = cummax ((1:12) .* [h.searched]);
%! kept = mod ((1:12) - last, 3) != 0;
%! assert (any (kept));
%! triplets = [h.triplets];
%! assert (triplets(kept), triplets(find (kept) - 1));

%!test
%! % Blocks of any size, down to a few pairs (a single anchor each), find the same target
%! % neighbours and the same candidates; only the order of the candidates, and so the last
%! % bits of the sums, may differ. Where all differently labelled pairs fit in one block (the
%! % default here), the one search keeps them all, and the passes see the same triplets.
%! options = struct ('standardise', true, 'within', 0, 'validation', 0, 'passes', 6, ...
%!                   'tolerance', 0, 'block_pairs', 4000);
%! [M, info] = learn_metric (Xl, yl, options);
%! options.block_pairs = 7;
%! [M_small, info_small] = learn_metric (Xl, yl, options);
%! [M_all, info_all] = learn_metric (Xl, yl, rmfield (options, 'block_pairs'));
%! assert (info_small.targets, info.targets);
%! assert (info_small.candidates, info.candidates);
%! assert ([info_all.candidates, info_all.searches], [nnz(yl' != yl), 1]);
%! assert (info.searches > 1);
%! for other = {info_small, info_all}
%!   assert ([other{1}.history.loss], [info.history.loss], 1e-12 * info.history(1).loss);
%! endfor
%! assert (M_small, M, 1e-10 * norm (M));
%! assert (M_all, M, 1e-10 * norm (M));

%!test
%! % The stopping rule: the first pass after which the loss has changed by less than the
%! % tolerance, relative, three passes in a row; without a tolerance, the pass limit.
%! tolerance = 0.02;
%! [~, info] = learn_metric (Xl, yl, fixed, 'passes', 40, 'tolerance', tolerance);
%! loss = [info.history.loss];
%! calm = abs (diff (loss)) < tolerance * loss(1:end - 1);
%! assert (info.stopped, 'tolerance');
%! assert (info.passes, numel (loss));
%! assert (info.passes < 40);
%! assert (all (calm(end - 2:end)));
%! assert (! any (calm(1:end - 3) & calm(2:end - 2) & calm(3:end - 1)));
%! [~, info] = learn_metric (Xl, yl, fixed, 'passes', 7, 'tolerance', 0);
%! assert (info.stopped, 'passes');
%! assert (info.passes, 7);
%! assert (fieldnames (info.history)', {'loss', 'active', 'triplets', 'searched', 'seconds', 'map', ...
%!                                     'validation'});
%! assert ([info.best_pass, info.validation, info.start_validation], [7, NaN, NaN]);
%! assert (isnan ([info.history.validation]));
%! assert (all (diff ([info.history.seconds]) >= 0));

%!test
%! % One line per pass, its times labelled: elapsed, and the most the passes left would take
%! % (after a line on the data and one on the start).
%! text = evalc ("learn_metric (Xl, yl, fixed, 'passes', 3, 'tolerance', 0, 'verbose', true);");
%! lines = strsplit (strtrim (text), "\n");
%! lines = lines(strncmp (lines, 'pass', 4));
%! assert (numel (lines), 3);
%! assert (! isempty (regexp (lines{3}, '^pass +3 +loss +[0-9.]+ +active triplets +[0-9]+ +elapsed +[0-9.]+ s +remaining at most +0\.00 s$', 'once')));

%!test
%! % The validation: the leave-one-out accuracy of evenly spaced points after every second pass
%! % chooses the metric returned (the earliest of the best), and as many measurements in a row
%! % below the best as the patience stop the learning. (From the raw features, where the
%! % accuracy has room to rise: with patience 1 the start is kept, an equal measurement not
%! % bettering it; with 2 and 3 the metric of pass 4.)
%! chosen = unique (round (linspace (1, columns (Xl), 60)));
%! for patience = 1:3
%!   [M, info] = learn_metric (Xl, yl, fixed, 'passes', 40, 'tolerance', 0, 'standardise', false, ...
%!                                            'validation', 60, 'validation_every', 2, ...
%!                                            'validation_patience', patience);
%!   v = [info.history.validation];
%!   measured = 2:2:info.passes;
%!   assert (all (isnan (v(setdiff (1:info.passes, measured)))));
%!   for p = measured
%!     assert (v(p), knn_accuracy (info.history(p).map, Xl, yl, [], [], 3, ...
%!                                 struct ('leave_out', chosen)));
%!   endfor
%!   % From the start (the Euclidean metric), the earliest best and the first run of
%!   % measurements below it as long as the patience.
%!   best = knn_accuracy (eye (rows (Xl)), Xl, yl, [], [], 3, struct ('leave_out', chosen));
%!   assert (info.start_validation, best);
%!   best_pass = 0;
%!   below = 0;
%!   for p = measured
%!     if (v(p) > best)
%!       best = v(p);
%!       best_pass = p;
%!       below = 0;
%!     else
%!       below += 1;
%!     endif
%!     if (below == patience)
%!       break;
%!     endif
%!   endfor
%!   assert ({info.stopped, info.passes, info.best_pass, info.validation}, ...
%!           {'validation', p, best_pass, best});
%!   if (best_pass > 0)
%!     assert (info.map, info.history(best_pass).map);
%!   endif
%!   assert (M, info.map' * info.map);
%! endfor
%! % Classes that every metric near the start separates: the start stays the best, and the
%! % third measurement after it stops the learning.
%! Xs = [randn(3, 20), randn(3, 20) + 50, randn(3, 20) - 50];
%! ys = repelem (1:3, 20);
%! [M, info] = learn_metric (Xs, ys, fixed, 'passes', 20, 'validation', 60);
%! assert ({info.stopped, info.passes, info.best_pass, info.validation}, {'validation', 3, 0, 1});
%! assert (M, info.map' * info.map);
%! assert (isdiag (info.map));

%!test
%! % The classifier's blocks of test points, however small, give the same votes.
%! map = diag (1 ./ std (Xl, 0, 2));
%! [a, p] = knn_accuracy (map, Xl, yl, Xh, yh, 3);
%! [b, q] = knn_accuracy (map, Xl, yl, Xh, yh, 3, struct ('block_pairs', 200));
%! assert (q, p);
%! assert (b, a);

%!test
%! % Worker processes (where the parallel package is installed) give the very same bits.
%! if (isempty (pkg ('list', 'parallel')))
%!   printf ('skipped: the parallel package is not installed\n');
%!   return;
%! endif
%! if (! isempty (getenv ('KERNELS_SANITIZED')))
%!   printf ('skipped: the parallel package frees memory it reads again at exit\n');
%!   return;
%! endif
%! options = struct ('passes', 4, 'tolerance', 0, 'block_pairs', 300);
%! M = learn_metric (Xl, yl, options);
%! options.workers = 2;
%! assert (learn_metric (Xl, yl, options), M);
%! % Blocks small enough for many of them a worker, which takes them in runs.
%! few = setfield (options, 'block_pairs', 40);
%! assert (learn_metric (Xl, yl, few), learn_metric (Xl, yl, setfield (few, 'workers', 1)));
%! [~, p] = knn_accuracy (M, Xl, yl, Xh, yh, 3, struct ('block_pairs', 300));
%! [~, q] = knn_accuracy (M, Xl, yl, Xh, yh, 3, struct ('block_pairs', 300, 'workers', 2));
%! assert (q, p);
%! % The same under one map per class.
%! maps = class_metrics (Xl, yl, 0.1, 0.3);
%! [~, p] = knn_accuracy (maps, Xl, yl, Xh, yh, 3, struct ('block_pairs', 300));
%! [~, q] = knn_accuracy (maps, Xl, yl, Xh, yh, 3, struct ('block_pairs', 300, 'workers', 2));
%! assert (q, p);

%!test
%! % Left open, the start is chosen by the leave-one-out accuracy of the validation's points
%! % (all of them here) under each candidate start, the first of the best; the validation then
%! % keeps the best pass, which the accuracy it reports is the measurement of.
%! [M, info] = learn_metric (Xl, yl, 'per_class', false);
%! Z = @(s) (Xl - mean (Xl, 2)) ./ (std (Xl, 0, 2) .^ s);
%! all_points = 1:columns (Xl);
%! expected = zeros (4, 1);
%! starts = [0 0; 1 0; 0 1; 1 1];
%! for c = 1:4
%!   map = eye (rows (Xl));
%!   if (starts(c, 2))
%!     map = class_metrics (Z(starts(c, 1)), yl, 1, 1)(:, :, 1);
%!   endif
%!   expected(c) = knn_accuracy (map, Z(starts(c, 1)), yl, [], [], 3, 'leave_out', all_points);
%! endfor
%! assert (info.chosen.candidates, [starts, expected]);
%! [~, best] = max (expected);
%! assert ([info.chosen.standardise, info.chosen.within], starts(best, :));
%! assert (info.validation, knn_accuracy (info.map, Xl, yl, [], [], 3, 'leave_out', all_points));
%! assert (info.validation >= info.start_validation);
%! assert (M, info.map' * info.map);
%! % Set, a choice is not made.
%! [~, info] = learn_metric (Xl, yl, 'standardise', false, 'within', 0, 'passes', 1, ...
%!                           'per_class', false);
%! assert (size (info.chosen.candidates, 1), 1);
%! assert (isempty (info.chosen.class_candidates));
%! % One metric per class, taken where its measurement on points its maps were estimated without
%! % beats the single metric's best; then a stack of maps over the raw features, M a stack of
%! % their metrics.
%! [M, info] = learn_metric (Xl, yl);
%! [single, single_info] = learn_metric (Xl, yl, 'per_class', false);
%! Zs = Z(info.chosen.standardise);
%! [maps, ~, choice] = class_metrics (Zs, yl, 'shrink', [0.01 0.1 1], 'pooled', [0.3 0.7], ...
%!                                    'validation', columns (Xl));
%! assert (info.chosen.class_candidates, choice.candidates);
%! assert (info.chosen.per_class, max (choice.candidates(:, 3)) > single_info.validation);
%! assert (info.passes, single_info.passes);
%! if (info.chosen.per_class)
%!   assert (size (M, 3), 3);
%!   spread = ones (rows (Xl), 1);
%!   if (info.chosen.standardise)
%!     spread = std (Xl, 0, 2);
%!   endif
%!   assert (info.map, maps ./ spread', 1e-12);
%!   assert (M(:, :, 2), info.map(:, :, 2)' * info.map(:, :, 2));
%! else
%!   assert (M, single);
%! endif
%! % Asked for, one metric per class without passes, also where no validation is asked for.
%! for validation = {[], 0}
%!   [M, info] = learn_metric (Xl, yl, 'per_class', true, 'validation', validation{1});
%!   assert ({info.passes, info.stopped, size(M, 3), info.chosen.per_class}, ...
%!           {0, 'class_metrics', 3, true});
%! endfor

%!error <unknown option> learn_metric (Xl, yl, fixed, 'pases', 3)
%!error <unknown option> knn_accuracy (eye (13), Xl, yl, Xh, yh, 3, struct ('blocks', 3))
%!error <at least two points> learn_metric (Xl, [7, yl(2:end)])
