function [plan, complete] = search_plan(class_of, block_pairs)
%SEARCH_PLAN The blocks of the impostor search, the same at every search.
%   [PLAN, COMPLETE] = SEARCH_PLAN(CLASS_OF, BLOCK_PAIRS): each pair of
%   differently labelled points is met once, in the block of the anchors of
%   the earlier class and a group of at most m points of later classes
%   (WITHIN_BLOCK), a block at most BLOCK_PAIRS pairs. COMPLETE: these pairs
%   are so few (at most 2^14, and one block) that the passes may take them all,
%   with no search (on more, the passes' distances over them all cost more
%   than the searches).

classes = max(class_of);
later = arrayfun(@(c) nnz(class_of > c), 1:classes);
complete = sum(accumarray(class_of(:), 1)' .* later) <= min(2^14, block_pairs);
m = max(1, min(max(later), round(sqrt(block_pairs))));
b = max(1, floor(block_pairs / m));
plan = struct('anchors', {{}}, 'others', {{}});
if complete
  return
end
for c = 1:classes - 1
  members = find(class_of == c);
  others = find(class_of > c);
  for first = 1:b:numel(members)
    for first_other = 1:m:numel(others)
      plan.anchors{end + 1} = members(first:min(first + b - 1, end));
      plan.others{end + 1} = others(first_other:min(first_other + m - 1, end));
    end
  end
end
end
