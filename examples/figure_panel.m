function figure_panel(v, count)
%FIGURE_PANEL Axes v of count side by side, with room for the titles and labels.
%
%   See also START_FIGURE, SAVE_FIGURE.

width = 1 / count;
axes('Position', [0.07 + (v - 1) * width, 0.13, width - 0.11, 0.77]);
end
