function [result, seconds] = learner_block(kind, varargin)
%LEARNER_BLOCK One block of the pair searches of LEARN_METRIC and KNN_ACCURACY.
%   A search over many pairs of points goes through blocks of anchors (or
%   query points), each compared with all of its candidates in one kernel
%   call of at most a few million pairs, so that no array grows with the
%   square of the number of points. Each block's result depends on that
%   block alone, so blocks may run in any process, in any order, and are
%   gathered in block order (BLOCK_CELLFUN).
%
%   ROWS = LEARNER_BLOCK('nearest', Y, REFERENCES, QUERIES, K, SELF) gives
%   the K x B rows (positions in REFERENCES) of the K nearest columns
%   Y(:, REFERENCES) of each column Y(:, QUERIES(b)), by PAIR_SQNORMS and
%   K_LOWEST; SELF true leaves out each query itself, QUERIES then being
%   positions in REFERENCES (a point's nearest of its own class).
%
%   PAIRS = LEARNER_BLOCK('within', Y, REACH, ANCHORS, OTHERS, M) gives the
%   pairs within reach of one block of the impostor search: each point
%   i = ANCHORS(b) against each point l = OTHERS(r) (at most M of them, of
%   other classes), with the squared distance d of columns i and l of Y
%   summed by PAIR_SQNORMS_CAPPED only as far as it must: past REACH(l) and
%   the largest REACH of the block, it is out of reach of both. PAIRS is a
%   cell of two 2 x P matrices, anchor first: the pairs (i, l) with
%   d < REACH(i), by i, then by l, and the pairs (l, i) with d < REACH(l),
%   by i, then by l. Every block of M others uses the same pair matrix.
%
%   LEARNER_BLOCK('clear') frees the index pattern kept between calls (the
%   pair matrix of one block, built once and reused by every block of the
%   same shape). SECONDS is the time spent in the kernels: that of
%   PAIR_SQNORMS and K_LOWEST ('nearest'), of PAIR_SQNORMS_CAPPED ('within').
%
%   See also LEARN_METRIC, KNN_ACCURACY, BLOCK_CELLFUN.

persistent pattern
seconds = 0;
result = [];
switch kind
  case 'clear'
    pattern = [];
  case 'nearest'
    [Y, references, queries, k, self] = varargin{:};
    m = numel(references);
    b = numel(queries);
    if self
      points = Y(:, references);
      X = [points, points(:, queries)];
    else
      X = [Y(:, references), Y(:, queries)];
    end
    % Pairs (reference r, query q), references first: column (q - 1) * m + r.
    pattern = block_pattern(pattern, 'nearest', m, b);
    started = tic;
    D = pair_sqnorms(X, pattern_prefix(pattern, m * b));
    seconds = toc(started);
    D = reshape(D, m, b);
    if self
      D(queries(:)' + (0:b - 1) * m) = Inf;
    end
    started = tic;
    [~, result] = k_lowest(D, k);
    seconds(2) = toc(started);
  case 'within'
    [Y, reach, anchors, others, m] = varargin{:};
    count = numel(others);
    b = numel(anchors);
    % Pairs (anchor a, other l), the anchors after the m others in X: column (a - 1) * m + l.
    % Fewer others than m are padded with the last, whose extra rows are then left out.
    pattern = block_pattern(pattern, 'within', m, b);
    padded = [others, others(end) + zeros(1, m - count)];
    reach_others = reach(padded)';
    reach_anchors = reach(anchors);
    % The sums stop past the farther of the other's reach and the farthest of the block's:
    % one column of thresholds, repeated for every anchor.
    thresholds = repmat(max(reach_others, max(reach_anchors)) - 1, b, 1);
    started = tic;
    D = pair_sqnorms_capped([Y(:, padded), Y(:, anchors)], pattern_prefix(pattern, m * b), ...
                            thresholds);
    seconds = toc(started);
    D = reshape(D, m, b);
    D(count + 1:m, :) = Inf;
    [l, a] = find(D < reach_anchors);
    [l_back, a_back] = find(D < reach_others);
    % (Rows of indices, also where a block has a single anchor.)
    result = {[anchors(a(:)'); others(l(:)')], [others(l_back(:)'); anchors(a_back(:)')]};
  otherwise
    error('learner_block:unknownKind', 'learner_block: unknown kind %s', kind);
end
end

function pattern = block_pattern(pattern, kind, m, b)
% The pair matrix of a block of b points placed after m candidates, the block's points first
% in each pair (kind 'within') or second (kind 'nearest'), kept for the next block of the same
% kind and m with b or fewer points.
if isempty(pattern) || ~strcmp(pattern.kind, kind) || pattern.m ~= m || pattern.b < b
  block = repelem(m + (1:b), m);
  candidate = repmat(1:m, 1, b);
  if strcmp(kind, 'within')
    P = [block; candidate];
  else
    P = [candidate; block];
  end
  pattern = struct('kind', kind, 'm', m, 'b', b, 'P', P);
end
end

function P = pattern_prefix(pattern, pairs)
% The first pairs columns of the kept pair matrix (all of it without a copy).
if pairs == size(pattern.P, 2)
  P = pattern.P;
else
  P = pattern.P(:, 1:pairs);
end
end
