function pairs = decoded_pairs(plan, blocks)
%DECODED_PAIRS The candidate pairs of an impostor search from its blocks' codes.
%   PAIRS = DECODED_PAIRS(PLAN, BLOCKS) reads BLOCKS, the results of
%   IMPOSTOR_BLOCK for every block of PLAN (SEARCH_PLAN), each a cell of the
%   codes of its pairs from the anchors' side and from the other side
%   (WITHIN_BLOCK(..., true)), and gives the 2 x P pairs, anchor first: all
%   pairs found from the anchors' side, then all from the other side, each
%   in block order.

count = numel(blocks);
parts = cell(2, count);
for j = 1:count
  block = plan.blocks(:, j);
  anchors = reshape(plan.members{block(1)}(block(2):block(3)), 1, []);
  others = reshape(plan.later{block(1)}(block(4):block(5)), 1, []);
  m = numel(others);
  for side = 1:2
    code = double(reshape(blocks{j}{side}, 1, []));
    a = floor((code - 1) / m) + 1;
    l = code - (a - 1) * m;
    if side == 1
      parts{side, j} = [anchors(a); others(l)];
    else
      parts{side, j} = [others(l); anchors(a)];
    end
  end
end
pairs = [zeros(2, 0), parts{1, :}, parts{2, :}];
end
