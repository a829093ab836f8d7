function Y = mapped_points(maps, X, columns, more)
%MAPPED_POINTS Groups of points, each mapped by its map.
%   Y = MAPPED_POINTS(MAPS, X, COLUMNS, MORE) is the cell of G = numel(COLUMNS)
%   mapped groups Y{g} = MAPS(:, :, g) * [X(:, COLUMNS{g}), MORE] (the one map
%   MAPS for all where it is a matrix or a scalar; MORE [] for none): the
%   products that the client and the servers of a cluster both make
%   (RUN_BLOCKS).

Y = cell(1, numel(columns));
for g = 1:numel(columns)
  map = maps(:, :, min(g, size(maps, 3)));
  if isempty(more)
    Y{g} = map * X(:, columns{g});
  else
    Y{g} = map * [X(:, columns{g}), more];
  end
end
end
