function [plan, complete] = search_plan(class_of, block_pairs)
%SEARCH_PLAN The blocks of the impostor search, the same at every search.
%   [PLAN, COMPLETE] = SEARCH_PLAN(CLASS_OF, BLOCK_PAIRS): each pair of
%   differently labelled points is met once, in the block of the anchors of
%   the earlier class and a group of at most m points of later classes
%   (WITHIN_BLOCK), a block at most BLOCK_PAIRS pairs. COMPLETE: these pairs
%   are so few (at most 2^14, and one block) that the passes may take them all,
%   with no search (on more, the passes' distances over them all cost more
%   than the searches).
%
%   PLAN.members{c} lists the points of class c, PLAN.later{c} those of the
%   classes after it, and column j of PLAN.blocks, [c; a; A; o; O], makes
%   block j of the anchors members{c}(a:A) and the others later{c}(o:O)
%   (IMPOSTOR_BLOCK): a plan of a few numbers a block, which costs little to
%   keep and to send.

classes = max(class_of);
later = arrayfun(@(c) nnz(class_of > c), 1:classes);
complete = sum(accumarray(class_of(:), 1)' .* later) <= min(2^14, block_pairs);
m = max(1, min(max(later), round(sqrt(block_pairs))));
b = max(1, floor(block_pairs / m));
plan = struct('members', {cell(1, classes)}, 'later', {cell(1, classes)}, ...
              'blocks', zeros(5, 0));
if complete
  return
end
blocks = cell(1, classes);
for c = 1:classes - 1
  plan.members{c} = find(class_of == c);
  plan.later{c} = find(class_of > c);
  a = 1:b:numel(plan.members{c});
  o = 1:m:numel(plan.later{c});
  [o, a] = ndgrid(o, a);
  blocks{c} = [repmat(c, 1, numel(a)); a(:)'; min(a(:)' + b - 1, numel(plan.members{c})); ...
               o(:)'; min(o(:)' + m - 1, numel(plan.later{c}))];
end
plan.blocks = [zeros(5, 0), blocks{:}];
end
