function filters = nearest_filters(Y, m, chunks, widths)
%NEAREST_FILTERS The filters of NEAREST_BLOCK for groups of points.
%   FILTERS = NEAREST_FILTERS(Y, M, CHUNKS, WIDTHS) is the cell of
%   NEAREST_FILTER(Y{g}, M(g), CHUNKS(g), WIDTHS(g)) for each group g of the
%   cell Y (a function file, so that servers make them too: RUN_BLOCKS).

filters = cell(1, numel(Y));
for g = 1:numel(Y)
  filters{g} = nearest_filter(Y{g}, m(g), chunks(g), widths(g));
end
end
