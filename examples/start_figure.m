function figure_handle = start_figure(size_pixels)
%START_FIGURE An invisible figure of the given size in pixels, for the demos' pictures.
%   Octave draws it with gnuplot, which needs no display.
%
%   See also SAVE_FIGURE, FIGURE_PANEL.

if exist('OCTAVE_VERSION', 'builtin') ~= 0
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
end
figure_handle = figure('Visible', 'off', 'Position', [0 0 size_pixels]);
set(figure_handle, 'DefaultAxesFontSize', 11, 'DefaultAxesGridLineStyle', ':');
end
