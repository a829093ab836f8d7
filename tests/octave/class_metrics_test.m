% Tests of the per-class metrics (toolbox/learner/class_metrics.m) and of the classifier under
% them (toolbox/learner/knn_accuracy.m with a stack of maps) on a fixed split of the wine data:
% each class's metric against its covariances computed here, the classifier against the plain
% one (each distance under the map of its training point's class), left out or not, in blocks
% of any size; one map for every class classifies as that map alone.

%!shared Xl, yl, Xh, yh
%! [X, y] = load_dataset ('wine_data');
%! learn = stratified_split (y, 2 / 3, 4);
%! X = (X - mean (X, 2)) ./ std (X, 0, 2);
%! Xl = X(:, learn);  yl = y(learn);
%! Xh = X(:, ! learn);  yh = y(! learn);

%!function predicted = plain_class_knn (maps, Xl, yl, Xh, k)
%! % k-nearest-neighbour votes with each distance under the map of the training point's
%! % class, a tie going to the class of the nearest tied neighbour.
%! classes = unique (yl);
%! D = zeros (columns (Xl), columns (Xh));
%! for r = 1:columns (Xl)
%!   L = maps(:, :, classes == yl(r));
%!   D(r, :) = sum ((L * (Xh - Xl(:, r))) .^ 2, 1);
%! endfor
%! predicted = zeros (1, columns (Xh));
%! for c = 1:columns (Xh)
%!   [~, order] = sort (D(:, c));
%!   near = yl(order(1:k));
%!   counts = arrayfun (@(v) sum (near == v), near);
%!   predicted(c) = near(find (counts == max (counts), 1));
%! endfor
%!endfunction

%!test
%! % Each class's metric is the inverse of its blend of covariances, each eigenvalue raised.
%! for pooled = [0, 0.5, 1]
%!   [maps, classes] = class_metrics (Xl, yl, 0.1, pooled);
%!   assert (classes, unique (yl));
%!   S = cell (1, 3);
%!   within = zeros (rows (Xl));
%!   for c = 1:3
%!     members = Xl(:, yl == classes(c)) - mean (Xl(:, yl == classes(c)), 2);
%!     S{c} = members * members' / columns (members);
%!     within += members * members';
%!   endfor
%!   within /= columns (Xl);
%!   for c = 1:3
%!     blend = (1 - pooled) * S{c} + pooled * within;
%!     expected = inv (blend + 0.1 * mean (eig (blend)) * eye (rows (Xl)));
%!     metric = maps(:, :, c)' * maps(:, :, c);
%!     assert (metric, expected, 1e-9 * norm (expected));
%!   endfor
%! endfor

%!test
%! % The classifier agrees with the plain one, test points and left-out training points, in
%! % blocks of any size.
%! maps = class_metrics (Xl, yl, 0.1, 0.3);
%! left = [1, 5, 17, 40, 60, columns(Xl)];
%! for k = 1:4
%!   for block_pairs = [7, 2^20]
%!     [a, p] = knn_accuracy (maps, Xl, yl, Xh, yh, k, struct ('block_pairs', block_pairs));
%!     assert (p, plain_class_knn (maps, Xl, yl, Xh, k));
%!     assert (a, mean (p == yh));
%!     [a, p] = knn_accuracy (maps, Xl, yl, [], [], k, struct ('leave_out', left, ...
%!                                                            'block_pairs', block_pairs));
%!     r = zeros (size (left));
%!     for i = 1:numel (left)
%!       others = setdiff (1:columns (Xl), left(i));
%!       r(i) = plain_class_knn (maps, Xl(:, others), yl(others), Xl(:, left(i)), k);
%!     endfor
%!     assert (p, r);
%!     assert (a, mean (p == yl(left)));
%!   endfor
%! endfor

%!test
%! % One map for every class classifies as that map alone; the stack must have one map a class.
%! map = class_metrics (Xl, yl, 0.1, 1)(:, :, 1);
%! [a, p] = knn_accuracy (map, Xl, yl, Xh, yh, 3);
%! [b, q] = knn_accuracy (repmat (map, 1, 1, 3), Xl, yl, Xh, yh, 3);
%! assert ({b, q}, {a, p});
%! assert (a > 0.9);
%! fail ("knn_accuracy (repmat (map, 1, 1, 2), Xl, yl, Xh, yh, 3)", ...
%!       "knn_accuracy: 2 maps for 3 classes of training points");

%!test
%! % Arguments that make no metric are refused.
%! bad = {{0, 0.5}, "class_metrics:shrink"; {-1, 0.5}, "class_metrics:shrink"; ...
%!        {NaN, 0.5}, "class_metrics:shrink"; {0.1, 1.5}, "class_metrics:pooled"; ...
%!        {0.1, -0.1}, "class_metrics:pooled"};
%! for i = 1:rows (bad)
%!   try
%!     class_metrics (Xl, yl, bad{i, 1}{:});
%!     error ("test:noError", "no error");
%!   catch err
%!     assert (err.identifier, bad{i, 2});
%!   end_try_catch
%! endfor
%! fail ("class_metrics (Xl, yl(1:end - 1), 0.1, 0.5)", "117 elements for the 118 columns");
%! fail ("class_metrics ([Xl, ones(13, 1)], [yl, 9], 0.1, 0)", "class 4 of 4 is zero");
