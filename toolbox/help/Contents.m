% Metric-learning kernels: compiled inner loops of a metric-learning toolbox.
%
% Pair distances
%   pair_sqnorms            - Squared Euclidean distances of indexed column pairs.
%   pair_sqnorms_capped     - Squared distances of column pairs, stopped past a bound.
%
% Smoothed hinge loss
%   margin_loss             - Smoothed hinge loss of given margins.
%   margin_loss_split       - Smoothed hinge loss of margins, with weights and slopes.
%   margin_loss_slopes      - Smoothed hinge loss of given margins, with weights.
%   pair_margin_loss        - Smoothed hinge loss of pair distances minus thresholds.
%   pair_margin_loss_slopes - Pair hinge loss with grouped weights and slopes.
%
% Gradient assembly
%   triplet_rank1_sum       - Weighted sum of rank-one differences over index triplets.
%   link_rank1_sum          - Weighted sum of the outer products of pair differences.
%   link_scaled_sqnorms     - Squared distances of index pairs scaled by point weights.
%
% Stochastic metric update
%   metric_triplet_update   - One pass of stochastic sub-gradient steps over triplets.
%
% Selection and accumulation
%   k_lowest                - The k smallest values of every column, with their rows.
%   overshoot_columnwise    - Summed excess of values over anchors, column by column.
%   overshoot_anchorwise    - Summed excess of values over anchors, anchor by anchor.
%   bin_totals              - Sums of values into bins.
%
% Metric learner (Octave code on the kernels)
%   learn_metric            - Learn a metric for nearest-neighbor (neighbour) classification.
%   knn_accuracy            - Accuracy of k-nearest-neighbor (neighbour) classification.
%   knn_predict             - Labels by the k nearest neighbors (neighbours) under a map.
%   class_metrics           - One metric per class, from its own and the pooled covariance.
%   learner_options         - Options of the learner's functions: defaults, names, checks.
%
% Every kernel takes double arrays whose columns are points, with 1-based indices, and
% raises an error with identifier function_name:reason on wrong inputs before computing
% anything. help <function> gives its inputs, outputs, order of summation and errors.
