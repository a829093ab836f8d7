function learn = stratified_split(labels, fraction, seed)
%STRATIFIED_SPLIT Random split of labelled points, the same share of each class.
%   LEARN = STRATIFIED_SPLIT(LABELS, FRACTION, SEED) returns a logical row
%   marking round(FRACTION * count) points of each class, drawn at random
%   after rng(SEED), so the same seed gives the same split; the rest are
%   held out. The caller's random state is left as it was.

saved_random = rng();
restore_random = onCleanup(@() rng(saved_random));
rng(seed);
labels = labels(:)';
learn = false(size(labels));
for class = unique(labels)
  members = find(labels == class);
  chosen = randperm(numel(members), round(fraction * numel(members)));
  learn(members(chosen)) = true;
end
end
