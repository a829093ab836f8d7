% Misuses of the learner's public functions (learn_metric, knn_accuracy, knn_predict,
% class_metrics), each refused before anything is computed with an error whose identifier is
% the function's own, and the valid calls near them that must give the right result: labels
% of every kind alike, prediction without test labels, options as name-value pairs in any case,
% and the caller's random state left as it was.

%!shared W, y, Wt, yt, Wv, yv
%! [W, y] = load_dataset ('wine_data');
%! Wt = W(:, 1:2:end);  yt = y(1:2:end);
%! Wv = W(:, 2:2:end);  yv = y(2:2:end);

%!test
%! % Each misuse, its identifier, and a piece of its message that says what to do.
%! nan_X = Wt;  nan_X(3, 7) = NaN;
%! huge = Wt;  huge(1, :) = 1e300 * (1 + (1:columns (Wt)));
%! lm = @(varargin) learn_metric (varargin{:});
%! ka = @(varargin) knn_accuracy (varargin{:});
%! cases = {
%!   @() lm (Wt', yt),                              'learn_metric:labels',  "pass X'"
%!   @() lm (Wt, yt(1:80)),                         'learn_metric:labels',  '80 elements'
%!   @() lm (nan_X, yt),                            'learn_metric:nonFinite', 'X(3, 7) is NaN'
%!   @() lm (Wt + 1i, yt),                          'learn_metric:data',    'complex'
%!   @() lm (zeros (0, 60), zeros (1, 60)),         'learn_metric:data',    'at least one feature'
%!   @() lm ({Wt}, yt),                             'learn_metric:data',    'numeric matrix'
%!   @() lm (Wt, zeros (size (yt))),                'learn_metric:oneClass', 'one class'
%!   @() lm (Wt, [7, yt(2:end)]),                   'learn_metric:classTooSmall', 'k + 1'
%!   @() lm (Wt, [yt(1:end - 1), NaN]),             'learn_metric:labels',  'NaN'
%!   @() lm (Wt, yt, struct ('k', 2.5)),            'learn_metric:invalidOption', 'option k'
%!   @() lm (Wt, yt, struct ('k', 0)),              'learn_metric:invalidOption', 'option k'
%!   @() lm (Wt, yt, 'k', NaN),                     'learn_metric:invalidOption', 'option k'
%!   @() lm (Wt, yt, 'groups', 1:80),               'learn_metric:groups', '80 elements'
%!   @() lm (Wt, yt, 'groups', NaN (size (yt))),    'learn_metric:groups', 'no NaN'
%!   @() lm (Wt, yt, struct ('method', 'sgd')),     'learn_metric:invalidOption', "'batch'"
%!   @() lm (Wt, yt, 'method', 'stochastik'),       'learn_metric:invalidOption', "'stochastic'"
%!   @() lm (Wt, yt, struct ('mu', 2)),             'learn_metric:invalidOption', 'option mu'
%!   @() lm (Wt, yt, 'mu', 0),                      'learn_metric:invalidOption', 'option mu'
%!   @() lm (Wt, yt, 'target_distance', 0),         'learn_metric:invalidOption', 'target_distance'
%!   @() lm (Wt, yt, 'validation', 0.5),            'learn_metric:invalidOption', 'validation'
%!   @() lm (Wt, yt, 'validation', -1),             'learn_metric:invalidOption', 'validation'
%!   @() lm (Wt, yt, 'validation_every', 0),        'learn_metric:invalidOption', 'validation_every'
%!   @() lm (Wt, yt, 'passes', -1),                 'learn_metric:invalidOption', 'passes'
%!   @() lm (Wt, yt, 'within', NaN),                'learn_metric:invalidOption', 'within'
%!   @() lm (Wt, yt, 'standardise', 'no'),          'learn_metric:invalidOption', 'true or false'
%!   @() lm (Wt, yt, 'widen', 0.5),                 'learn_metric:invalidOption', 'at least 1'
%!   @() lm (Wt, yt, 'step', 1, 'max_step', 0.5),   'learn_metric:invalidOption', 'max_step'
%!   @() lm (Wt, yt, struct ('k', {1, 2})),         'learn_metric:options', 'struct array'
%!   @() lm (Wt, yt, 'k'),                          'learn_metric:options', 'name-value'
%!   @() lm (Wt, yt, 'pases', 3),                   'learn_metric:unknownOption', 'pases'
%!   @() lm (zeros (2, 8), repelem (1:2, 4)),       'learn_metric:degenerate', 'coincides'
%!   @() lm (huge, yt, 'standardise', false),       'learn_metric:scale',   'overflow'
%!   @() ka (eye (13), Wt, yt, Wv, yv, 0),          'knn_accuracy:k',       'at least 1'
%!   @() ka (eye (13), Wt, yt, Wv, yv, 2.5),        'knn_accuracy:k',       'whole number'
%!   @() ka (eye (13), Wt, yt, Wv, yv, 90),         'knn_accuracy:k',       'only 89'
%!   @() ka (eye (13), Wt, yt, Wv, yv(2:end)),      'knn_accuracy:labels',  '88 elements'
%!   @() ka (eye (13), Wt, yt, Wv, num2cell (yv)),  'knn_accuracy:labels',  'kind'
%!   @() ka (eye (13), Wt, [NaN, yt(2:end)], Wv, yv), 'knn_accuracy:labels', 'NaN'
%!   @() ka (eye (13), Wt, yt, Wv(1:12, :), yv),    'knn_accuracy:dimensions', '12 rows'
%!   @() ka (eye (12), Wt, yt, Wv, yv),             'knn_accuracy:map',     '13 columns'
%!   @() ka (ones (13, 13, 2), Wt, yt, Wv, yv),     'knn_accuracy:map',     '2 maps for 3'
%!   @() ka (NaN (13), Wt, yt, Wv, yv),             'knn_accuracy:map',     'NaN'
%!   @() ka (eye (13), Wt, yt, [], [], 3, 'leave_out', 90), 'knn_accuracy:invalidOption', 'leave_out'
%!   @() ka (eye (13), Wt, yt, Wv, yv, 3, struct ('blocks', 3)), 'knn_accuracy:unknownOption', 'blocks'
%!   @() knn_predict (eye (13), Wt, yt, Wv', 3),    'knn_predict:dimensions', 'rows'
%!   @() class_metrics (Wt, yt, 'a', 0.5),          'class_metrics:shrink', 'SHRINK'
%!   @() class_metrics (Wt, yt, 0.1, 2),            'class_metrics:pooled', 'POOLED'
%!   @() class_metrics (Wt, yt, 'groups', {1, 2}),  'class_metrics:groups', 'one per point'
%!   @() class_metrics (Wt', yt, 0.1, 0.5),         'class_metrics:labels', "pass X'"
%! };
%! for i = 1:rows (cases)
%!   [call, identifier, words] = cases{i, :};
%!   try
%!     call ();
%!     error ('test:noError', 'case %d (%s): no error', i, func2str (call));
%!   catch err
%!     assert (strcmp (err.identifier, identifier) && ! isempty (strfind (err.message, words)), ...
%!             'case %d: %s: %s', i, err.identifier, err.message);
%!   end_try_catch
%! endfor

%!test
%! % NaN labels among the training points of knn_accuracy are refused, not counted as a class
%! % whose votes would land in another query's bins.
%! fail ("knn_accuracy (1, [0 .1 .2 10 10.1 20 20.1 20.2], [1 1 2 2 2 NaN NaN NaN], [0.12 20.1], [1 NaN], 3)", ...
%!       "LABELS_TRAIN\\(6\\) is NaN");

%!test
%! % Labels as numbers, logicals, char rows and cellstr classify alike; predictions come in the
%! % kind of the training labels, and without test labels the accuracy is NaN. (The names sort
%! % as the numbers do, so that the classes, and the sums, come in the same order.)
%! names = {'barbera', 'barolo', 'grignolino'};
%! kinds = {yt, names(yt + 1), char(names(yt + 1))};
%! tests = {yv, names(yv + 1), char(names(yv + 1))};
%! [a, p] = knn_accuracy (eye (13), Wt, yt, Wv, yv);
%! predicted = {p, names(p + 1), char(names(p + 1))};
%! for i = 1:numel (kinds)
%!   [b, q] = knn_accuracy (eye (13), Wt, kinds{i}, Wv, tests{i}, 3);
%!   assert ({b, q}, {a, predicted{i}});
%!   assert (knn_predict (eye (13), Wt, kinds{i}, Wv), q);
%!   M = learn_metric (Wt, kinds{i}, 'passes', 2);
%!   assert (M, learn_metric (Wt, yt, 'passes', 2));
%!   assert (class_metrics (Wt, kinds{i}, 0.1, 0.5), class_metrics (Wt, yt, 0.1, 0.5));
%! endfor
%! [c, r] = knn_accuracy (eye (13), Wt, yt, Wv, [], 3);
%! assert ({c, r}, {NaN, p});
%! assert (knn_accuracy (eye (13), Wt, yt > 0, Wv, yv > 0) > 0.5);

%!test
%! % Options as a struct or as name-value pairs, names in any case, give the same metric; the
%! % caller's random state is left as it was by the stochastic passes' own draws.
%! M = learn_metric (Wt, yt, struct ('passes', 3, 'method', 'stochastic'));
%! rand ('seed', 5);  randn ('seed', 5);
%! rng (7);
%! expected = rand (1, 3);
%! rng (7);
%! assert (learn_metric (Wt, yt, 'Passes', 3, 'METHOD', 'Stochastic'), M);
%! assert (rand (1, 3), expected);

%!test
%! % The map of a test point far out still classifies; an empty test set gives no prediction.
%! [a, p] = knn_accuracy (eye (13), Wt, yt, zeros (13, 0), zeros (1, 0));
%! assert (size (p), [1 0]);
%! assert (isnan (a));
