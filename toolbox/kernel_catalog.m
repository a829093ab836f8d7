function kernels = kernel_catalog(platform)
%KERNEL_CATALOG The kernels of kernels.list.
%   KERNELS = KERNEL_CATALOG returns every kernel that kernels.list in the
%   project folder lists, in its order, as a struct array with the fields
%   name, platforms (a cell array of 'linux', 'win64', 'win32'), libraries
%   ('-' or 'blas') and sources (a cell array of paths below the project
%   folder, the gateway first). KERNELS = KERNEL_CATALOG(PLATFORM) returns
%   those delivered for PLATFORM.

root = fileparts(fileparts(mfilename('fullpath')));
list_file = fullfile(root, 'kernels.list');
kernels = struct('name', {}, 'platforms', {}, 'libraries', {}, 'sources', {});
lines = regexp(fileread(list_file), '\r?\n', 'split');
for i = 1:numel(lines)
  line = strtrim(lines{i});
  if isempty(line) || line(1) == '#'
    continue;
  end
  fields = regexp(line, '\s+', 'split');
  if numel(fields) < 4
    error('kernel_catalog: %s: a name, platforms, libraries and sources expected: %s', ...
          list_file, line);
  end
  platforms = regexp(fields{2}, ',', 'split');
  if nargin < 1 || any(strcmp(platforms, platform))
    kernels(end + 1) = struct('name', fields{1}, 'platforms', {platforms}, ...
                              'libraries', fields{3}, 'sources', {fields(4:end)});
  end
end
end
