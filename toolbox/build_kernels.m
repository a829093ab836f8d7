function build_kernels(output_folder, platform)
%BUILD_KERNELS Build the kernels with the host's own MEX compiler.
%   BUILD_KERNELS builds the kernels delivered for this platform into
%   build/mex below the project folder: all fifteen on Linux, thirteen in
%   64-bit MATLAB or Octave on Windows (.mexw64 in MATLAB), four in 32-bit
%   (.mexw32), as kernels.list in the project folder lists them with their
%   sources. BUILD_KERNELS(FOLDER) builds them into FOLDER. Add that folder
%   to the path afterwards: it also receives each kernel's help text.
%   BUILD_KERNELS(FOLDER, PLATFORM) builds the set of PLATFORM ('linux',
%   'win64' or 'win32') instead, still for this host.
%
%   In MATLAB this runs MATLAB's own mex (with 64-bit array sizes and
%   MATLAB's BLAS, libmwblas, which takes 64-bit integers); in GNU Octave it
%   runs mkoctfile --mex. Every source is compiled without contraction into
%   fused multiply-add and without fast-math (/fp:precise with Microsoft's
%   compiler), so the results are the same bits as those of the CMake build.
%   With MinGW on Windows the C and C++ runtimes are linked statically (a
%   MATLAB or Octave process has no MinGW runtime DLLs of its own to lend),
%   aligned vector moves are encoded as unaligned ones (GCC does not align
%   the stack to 32 bytes there; this needs binutils 2.38 or later), and a
%   32-bit build computes in SSE2 registers, not in the x87 unit's 80-bit
%   ones, with the stack realigned wherever vectors are kept on it.
%
%   metric_triplet_update calls BLAS: in MATLAB it is built for 64-bit BLAS
%   integers, in Octave for 32-bit ones, the width of each host's own BLAS.

root = fileparts(fileparts(mfilename('fullpath')));
if nargin < 1
  output_folder = fullfile(root, 'build', 'mex');
end
in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
% A 64-bit host: MATLAB names its platform PCWIN64, GLNXA64, MACI64 or MACA64 (32-bit Windows
% PCWIN); Octave gives the architecture it was built for, x86_64-w64-mingw32 or
% i686-w64-mingw32 say. (Octave's largest array size follows its index width, not this.)
if in_octave
  architecture = computer();
  wide = strncmp(architecture, 'x86_64', 6) || strncmp(architecture, 'aarch64', 7);
else
  wide = ~isempty(strfind(computer(), '64'));
end
if nargin < 2
  if ~ispc()
    platform = 'linux';
  elseif wide
    platform = 'win64';
  else
    platform = 'win32';
  end
end
if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
kernels = listed_kernels(fullfile(root, 'kernels.list'), platform);

% GCC's flags (CXXFLAGS, LDFLAGS) and those of Microsoft's compiler (COMPFLAGS); each
% compiler reads only its own.
gcc_flags = '-std=c++17 -ffp-contract=off -fno-fast-math';
gcc_link_flags = '';
msvc_flags = '/std:c++17 /fp:precise';
if in_octave && ~ispc()
  % Only mexFunction exported, as MATLAB's mex does of itself: a kernel whose other symbols
  % were global would bind to those of a kernel loaded before it, and could not be reloaded.
  gcc_flags = [gcc_flags ' -fvisibility=hidden -fvisibility-inlines-hidden'];
  if ~ismac()
    gcc_link_flags = ['-Wl,--version-script=' fullfile(root, 'cmake', 'mexfunction.map')];
  end
end
if ispc()
  gcc_flags = [gcc_flags ' -Wa,-muse-unaligned-vector-move'];
  gcc_link_flags = '-static-libgcc -static-libstdc++';
  if ~wide
    gcc_flags = [gcc_flags ' -msse2 -mfpmath=sse -ffloat-store -mstackrealign'];
    msvc_flags = [msvc_flags ' /arch:SSE2'];
  end
end
if in_octave
  saved_flags = getenv('CXXFLAGS');
  saved_link_flags = getenv('LDFLAGS');
  setenv('CXXFLAGS', [gcc_flags ' -O2']);
  setenv('LDFLAGS', strtrim([saved_link_flags ' ' gcc_link_flags]));
  restore = onCleanup(@() restore_flags(saved_flags, saved_link_flags));
end
for i = 1:numel(kernels)
  name = kernels(i).name;
  sources = cellfun(@(f) fullfile(root, f), [kernels(i).sources, {'frame/gateway.cpp'}], ...
                    'UniformOutput', false);
  blas = {};
  if strcmp(kernels(i).libraries, 'blas')
    if in_octave
      blas = {'-DKERNELS_BLAS_INT64=0', '-lblas'};
    else
      blas = {'-DKERNELS_BLAS_INT64=1', '-lmwblas'};
    end
  end
  fprintf('building %s\n', name);
  if in_octave
    output = fullfile(output_folder, [name '.mex']);
    [text, status] = mkoctfile('--mex', ['-I' root], blas{:}, '-o', output, sources{:});
    if status ~= 0
      error('build_kernels: building %s failed:\n%s', name, text);
    end
  else
    mex('-largeArrayDims', ['-I' root], ['CXXFLAGS=$CXXFLAGS ' gcc_flags], ...
        ['LDFLAGS=$LDFLAGS ' gcc_link_flags], ['COMPFLAGS=$COMPFLAGS ' msvc_flags], blas{:}, ...
        '-outdir', output_folder, '-output', name, sources{:});
  end
end
copyfile(fullfile(root, 'toolbox', 'help', '*.m'), output_folder);
fprintf('built %d kernels into %s\n', numel(kernels), output_folder);
end

function kernels = listed_kernels(list_file, platform)
% The kernels of kernels.list delivered for platform: name, libraries and sources of each.
kernels = struct('name', {}, 'libraries', {}, 'sources', {});
lines = regexp(fileread(list_file), '\r?\n', 'split');
for i = 1:numel(lines)
  line = strtrim(lines{i});
  if isempty(line) || line(1) == '#'
    continue;
  end
  fields = regexp(line, '\s+', 'split');
  if numel(fields) < 4
    error('build_kernels: %s: a name, platforms, libraries and sources expected: %s', ...
          list_file, line);
  end
  if any(strcmp(regexp(fields{2}, ',', 'split'), platform))
    kernels(end + 1) = struct('name', fields{1}, 'libraries', fields{3}, ...
                              'sources', {fields(4:end)});
  end
end
if isempty(kernels)
  error('build_kernels: no kernel of %s is delivered for %s', list_file, platform);
end
end

function restore_flags(flags, link_flags)
setenv('CXXFLAGS', flags);
setenv('LDFLAGS', link_flags);
end
