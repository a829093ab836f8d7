function [predicted, accuracy, seconds, neighbours] = knn_run(caller, map, X_train, ...
                                                              labels_train, X_test, ...
                                                  labels_test, args)
%KNN_RUN The checks and the classification of KNN_ACCURACY and KNN_PREDICT.
%   [PREDICTED, ACCURACY, SECONDS] = KNN_RUN(CALLER, MAP, X_TRAIN,
%   LABELS_TRAIN, X_TEST, LABELS_TEST, ARGS) checks every input for CALLER
%   (ARGS: K, then the options, each optional), classifies and gives the
%   predicted labels (of the kind of LABELS_TRAIN), the accuracy (NaN
%   without LABELS_TEST), the kernels' times and the K x m nearest training
%   points of each query.

k = 3;
if ~isempty(args) && ~ischar(args{1}) && ~isstruct(args{1})
  if ~isempty(args{1})
    k = args{1};
  end
  args(1) = [];
end
opts = learner_options(caller, {'block_pairs', 2^20, 'count'; 'workers', 1, 'count'; ...
                                'cluster', [], 'any'; 'leave_out', [], 'positions'}, args);
opts.caller = caller;
opts.together = [];
X_train = checked_points(caller, X_train, 'X_TRAIN');
[d, n_train] = size(X_train);
[class_of, classes] = label_classes(caller, labels_train, X_train, 'LABELS_TRAIN', 'X_TRAIN');
if ~((isnumeric(map) || islogical(map)) && isreal(map) && ndims(map) <= 3 && ...
     size(map, 2) == d && size(map, 1) >= 1)
  error([caller ':map'], ['%s: MAP must be a real matrix with %d columns, one per feature ', ...
                          '(or a stack of such maps, one per class)'], caller, d);
end
map = full(double(map));
if ~all(isfinite(map(:)))
  error([caller ':map'], '%s: MAP holds NaN or Inf', caller);
end
C = numel(classes);
if size(map, 3) > 1 && size(map, 3) ~= C
  error([caller ':map'], '%s: %d maps for %d classes of training points', caller, ...
        size(map, 3), C);
end
self = ~isempty(opts.leave_out);
if self
  if any(opts.leave_out > n_train)
    error([caller ':invalidOption'], ...
          '%s: option leave_out names a point past the %d of X_TRAIN', ...
          caller, n_train);
  end
  X_test = [];
  test_of = class_of(opts.leave_out);
else
  X_test = checked_points(caller, X_test, 'X_TEST', d);
  test_of = [];
  if ~isempty(labels_test)
    test_of = test_classes(caller, labels_test, X_test, classes);
  end
end
if ~(isscalar(k) && isnumeric(k) && isreal(k) && isfinite(k) && k == round(k) && k >= 1)
  error([caller ':k'], '%s: K must be a whole number of at least 1', caller);
end
if k > n_train - self
  error([caller ':k'], '%s: K is %d, but only %d training points are there to vote', caller, k, ...
        n_train - self);
end
[winner, seconds, neighbours] = nearest_classes(map, X_train, class_of, C, X_test, k, ...
                                                opts.leave_out, opts);
predicted = classes(winner);
if ischar(labels_train)
  predicted = char(predicted);
end
accuracy = NaN;
if ~isempty(test_of)
  accuracy = mean(winner == test_of);
end
end

function test_of = test_classes(caller, labels, X_test, classes)
% The positions of the test labels among the training classes (0: a class not trained on).
if ischar(labels)
  labels = cellstr(labels);
end
if iscell(classes) ~= iscell(labels) || (iscell(labels) && ~iscellstr(labels))
  error([caller ':labels'], '%s: LABELS_TEST must be labels of the kind of LABELS_TRAIN', caller);
end
if ~iscell(labels) && ~((isnumeric(labels) || islogical(labels)) && isreal(labels))
  error([caller ':labels'], '%s: LABELS_TEST must be labels of the kind of LABELS_TRAIN', caller);
end
if numel(labels) ~= size(X_test, 2)
  error([caller ':labels'], '%s: LABELS_TEST has %d elements for the %d columns of X_TEST', ...
        caller, numel(labels), size(X_test, 2));
end
if ~iscell(labels) && any(isnan(labels(:)))
  error([caller ':labels'], '%s: LABELS_TEST(%d) is NaN', caller, find(isnan(labels(:)), 1));
end
[~, test_of] = ismember(reshape(labels, 1, []), classes);
end
