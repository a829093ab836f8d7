function [result, seconds] = learner_block(kind, varargin)
%LEARNER_BLOCK One block of the pair searches of LEARN_METRIC and KNN_ACCURACY.
%   A search over many pairs of points goes through blocks of anchors (or
%   query points), each compared with all of its candidates in one kernel
%   call of at most a few million pairs, so that no array grows with the
%   square of the number of points. Each block's result depends on that
%   block alone, so blocks may run in any process, in any order, and are
%   gathered in block order (BLOCK_CELLFUN).
%
%   ROWS = LEARNER_BLOCK('nearest', Y, REFERENCES, QUERIES, K, OWN) gives
%   the K x B rows (positions in REFERENCES) of the K nearest columns
%   Y(:, REFERENCES) of each column Y(:, QUERIES(b)), by PAIR_SQNORMS and
%   K_LOWEST. OWN, one element per query, leaves query b out of its own
%   neighbours where it is reference OWN(b) (0: it is not among them; a
%   point's nearest of its own class); OWN = false leaves out none.
%
%   NEAREST = LEARNER_BLOCK('nearest', ..., OWN, true) gives [ROWS; D]: the
%   rows above the K x B squared distances, ascending (Inf with row 0 where
%   fewer than K references are left).
%
%   PAIRS = LEARNER_BLOCK('within', Y, REACH, ANCHORS, OTHERS) gives the
%   pairs within reach of one block of the impostor search: each point
%   i = ANCHORS(b) against each point l = OTHERS(r) (of other classes),
%   with the squared distance d of columns i and l of Y summed by
%   PAIR_SQNORMS_CAPPED only as far as it must: past REACH(i) and REACH(l),
%   it is out of reach of both. PAIRS is a cell of two 2 x P matrices,
%   anchor first: the pairs (i, l) with d < REACH(i), by i, then by l, and
%   the pairs (l, i) with d < REACH(l), by i, then by l.
%
%   LEARNER_BLOCK('clear') frees the pair matrices kept between calls (that
%   of a block is built once and serves every block of its shape). SECONDS
%   is the time spent in the kernels: that of PAIR_SQNORMS and K_LOWEST
%   ('nearest'), of PAIR_SQNORMS_CAPPED ('within').
%
%   See also LEARN_METRIC, KNN_ACCURACY, BLOCK_CELLFUN.

persistent patterns
if isempty(patterns)
  patterns = struct('kind', {}, 'm', {}, 'b', {}, 'P', {});
end
seconds = 0;
result = [];
switch kind
  case 'clear'
    patterns = [];
  case 'nearest'
    [Y, references, queries, k, own] = varargin{1:5};
    with_distances = numel(varargin) > 5 && varargin{6};
    m = numel(references);
    b = numel(queries);
    X = [Y(:, references), Y(:, queries)];
    % Pairs (reference r, query q), references first: column (q - 1) * m + r.
    [P, patterns] = block_pattern(patterns, 'nearest', m, b);
    started = tic;
    D = pair_sqnorms(X, P);
    seconds = toc(started);
    D = reshape(D, m, b);
    left_out = find(own);
    D(own(left_out) + (left_out - 1) * m) = Inf;
    started = tic;
    [values, result] = k_lowest(D, k);
    seconds(2) = toc(started);
    if with_distances
      result = [result; values];
    end
  case 'within'
    [Y, reach, anchors, others] = varargin{:};
    anchors = anchors(:);
    others = others(:);
    m = numel(others);
    b = numel(anchors);
    % Pairs (anchor a, other l), the anchors after the others in X: column (a - 1) * m + l.
    [P, patterns] = block_pattern(patterns, 'within', m, b);
    reach_others = reach(others)';
    reach_anchors = reach(anchors);
    % Each pair's sum stops past the farther of its two points' reaches (the kernel's bound is
    % the threshold plus 1), beyond which the pair is out of reach of both.
    either = max(reach_others, reach_anchors);
    started = tic;
    D = pair_sqnorms_capped([Y(:, others), Y(:, anchors)], P, either - 1);
    seconds = toc(started);
    % The pairs within either reach (few), in the order of D; their anchors and others from
    % their positions (much faster than find's rows and columns).
    near = find(reshape(D, m, b) < either);
    a = ceil(near / m);
    l = near - (a - 1) * m;
    d_near = D(near);
    forward = d_near < reshape(reach_anchors(a), [], 1);
    backward = d_near < reshape(reach_others(l), [], 1);
    result = {[anchors(a(forward))'; others(l(forward))'], ...
              [others(l(backward))'; anchors(a(backward))']};
  otherwise
    error('learner_block:unknownKind', 'learner_block: unknown kind %s', kind);
end
end

function [P, patterns] = block_pattern(patterns, kind, m, b)
% The pair matrix of a block of b points placed after m candidates, the block's points first
% in each pair (kind 'within') or second (kind 'nearest'). The matrices made are kept for the
% next blocks of the same kind and shape, the oldest dropped once they hold more than 2^24
% pairs together: enough for all the shapes of a search (a few per class) to stay kept from
% one search to the next, so that no block copies or makes one.
kept = find(strcmp({patterns.kind}, kind) & [patterns.m] == m & [patterns.b] == b, 1);
if isempty(kept)
  block = repelem(m + (1:b), m);
  candidate = (1:m)';
  candidate = reshape(candidate(:, ones(1, b)), 1, []);
  if strcmp(kind, 'within')
    P = [block; candidate];
  else
    P = [candidate; block];
  end
  patterns(end + 1) = struct('kind', kind, 'm', m, 'b', b, 'P', P);
  while numel(patterns) > 1 && sum([patterns.m] .* [patterns.b]) > 2^24
    patterns(1) = [];
  end
else
  P = patterns(kept).P;
end
end
