function together = group_ids(caller, groups, n)
%GROUP_IDS The groups of N points checked: each point's group as a number 1..G ([] for none).
%   TOGETHER = GROUP_IDS(CALLER, GROUPS, N) reads GROUPS, one per point: a
%   numeric or logical vector (no NaN), a char array (one per row) or a
%   cellstr. Any other value raises CALLER:groups.

together = [];
if isempty(groups) && n > 0
  return
end
if ischar(groups)
  groups = cellstr(groups);
end
if ~(iscellstr(groups) || ((isnumeric(groups) || islogical(groups)) && isreal(groups) && ...
                           ~any(isnan(groups(:)))))
  error([caller ':groups'], ['%s: option groups must be numbers (no NaN), logicals, a char ', ...
                             'array or a cellstr, one per point'], caller);
end
if numel(groups) ~= n
  error([caller ':groups'], '%s: option groups has %d elements for %d points', caller, ...
        numel(groups), n);
end
[~, ~, together] = unique(groups(:)');
together = reshape(together, 1, []);
end
