function save_figure(figure_handle, file, size_pixels)
%SAVE_FIGURE Save a figure of START_FIGURE as a PNG file of its size in pixels, and close it.
%   At 72 dots per inch a figure of size_pixels / 72 inches has the size in
%   pixels. Octave's gnuplot draws smooth lines and text through cairo.
%
%   See also START_FIGURE, FIGURE_PANEL.

set(figure_handle, 'PaperUnits', 'inches', 'PaperPosition', [0 0 size_pixels / 72]);
device = '-dpng';
if exist('OCTAVE_VERSION', 'builtin') ~= 0
  device = '-dpngcairo';
end
print(figure_handle, file, device, '-r72');
close(figure_handle);
end
