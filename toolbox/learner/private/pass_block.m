function out = pass_block(key, step, j, varargin)
%PASS_BLOCK Block J of a batch pass, on the values kept for it where it runs (BLOCK_STORE).
%   A block is one of the impostor search's (SEARCH_PLAN, or the one block of
%   every differently labelled pair where there is no search); its pairs,
%   and the triplets chosen among them, stay where the search ran it, and
%   each step below runs it there again (RUN_BLOCKS). Each output is the
%   cell {RESULT, CLOCK} or {RESULT, CLOCK, VALUE}, VALUE what the block keeps
%   under KEY from then on.
%
%   PASS_BLOCK(KEY, 'search', J, Y, REACH, PLAN): the block's pairs within
%   reach (WITHIN_BLOCK), kept as positions in its points (its anchors, then
%   the others); RESULT their number.
%   PASS_BLOCK(KEY, 'gradient', J, Y, DT, REACH, TARGETS, Z, PLAN, WIDEN,
%   BLOCK_PAIRS, CHOOSE): the triplets of the block's pairs at the mapped
%   points Y (TRIPLETS_WITHIN; chosen again where CHOOSE, else those kept),
%   and RESULT {[HINGE, ACTIVE, TRIPLETS], G}: their smoothed hinge summed,
%   how many have a weight, how many there are, and the d x d sum of the
%   rank-one terms of the weighted triplets over the coordinates Z ([]
%   where the block has no triplets), each
%   pair (i, l) of the block and each target pair (i, j) of its triplets
%   entering once with its weights summed over the block's triplets.
%   PASS_BLOCK(KEY, 'loss', J, Y, DT): RESULT the hinge summed over the
%   triplets kept, at Y.
%
%   The passes add the blocks' results in block order, so their bits do not
%   depend on where the blocks ran.

clock = kernel_clock();
switch step
  case 'search'
    [Y, reach, plan] = varargin{:};
    [points, b] = block_points(plan, j, size(Y, 2));
    [found, ~, local] = within_block(Y, reach, points(1:b), points(b + 1:end));
    clock = found{2};
    % Positions of at most 65,535 points take two bytes each (the pairs of a search come back
    % from worker processes).
    if numel(points) < 2^16
      pairs = uint16([local{:}]);
    else
      pairs = uint32([local{:}]);
    end
    out = {size(pairs, 2), clock, struct('pairs', pairs)};
  case 'gradient'
    [Y, dt, reach, targets, Z, plan, widen, block_pairs, choose] = varargin{:};
    held = block_store('get', key, j);
    if isempty(held.pairs)
      % (Small blocks often find no pairs.)
      out = {{[0, 0, 0], []}, clock};
      return
    end
    k = size(targets, 1);
    points = block_points(plan, j, size(Y, 2));
    if choose
      pairs = reshape(points(held.pairs), 2, []);
      [triplets, ~, clock] = triplets_within(Y, pairs, dt, k, widen, reach, block_pairs, ...
                                             false, clock);
      % Each triplet's target pair also as a position among the block's: that of its anchor
      % among the block's points, and its rank.
      rank = triplets.target_of - (triplets.pairs(1, :) - 1) * k;
      triplets.local = (double(held.pairs(1, triplets.pair_of)) - 1) * k + rank;
      held.triplets = triplets;
    end
    triplets = held.triplets;
    T = numel(triplets.pair_of);
    if T == 0
      out = {{[0, 0, 0], []}, clock};
    else
      % (The kernels timed here: a block's kernels take some microseconds each.)
      started = tic;
      [hinge, w] = pair_margin_loss_slopes(Y, triplets.pairs, dt(triplets.target_of), ...
                                           ones(1, T), 1, 1);
      slopes = toc(started);
      started = tic;
      w_pairs = bin_totals(w, triplets.pair_of, size(held.pairs, 2))';
      w_targets = bin_totals(w, triplets.local, k * numel(points))';
      totals = toc(started);
      active = nnz(w);
      p = find(w_pairs);
      t = find(w_targets);
      anchors = points(ceil(t / k))';
      neighbours = targets((anchors - 1) * k + t - (ceil(t / k) - 1) * k);
      terms = [reshape(points(held.pairs([1 1 2], p)), 3, []), [anchors; neighbours; anchors]];
      started = tic;
      G = triplet_rank1_sum(Z, terms, [w_pairs(p), w_targets(t)]);
      sums = toc(started);
      clock = kernel_clock(clock, struct( ...
          'pair_margin_loss_slopes', struct('seconds', slopes, 'calls', 1), ...
          'bin_totals', struct('seconds', totals, 'calls', 2), ...
          'triplet_rank1_sum', struct('seconds', sums, 'calls', 1)));
      out = {{[hinge, active, T], reshape(G, size(Z, 1), [])}, clock};
    end
    if choose
      out{3} = held;
    end
  case 'loss'
    [Y, dt] = varargin{:};
    held = block_store('get', key, j);
    hinge = 0;
    if isfield(held, 'triplets') && ~isempty(held.triplets.pair_of)
      started = tic;
      hinge = pair_margin_loss(Y, held.triplets.pairs, dt(held.triplets.target_of));
      clock = struct('pair_margin_loss', struct('seconds', toc(started), 'calls', 1));
    end
    out = {hinge, clock};
end
end

function [points, b] = block_points(plan, j, n)
% The points of block J, its anchors (the first B) then the others; the one block of every
% pair (no plan blocks) has all points, in order.
if isempty(plan.blocks)
  points = (1:n)';
  b = n;
  return
end
block = plan.blocks(:, j);
c = block(1);
anchors = plan.members{c}(block(2):block(3));
others = plan.later{c}(block(4):block(5));
points = [anchors(:); others(:)];
b = numel(anchors);
end
