function built = build_kernels(varargin)
%BUILD_KERNELS Build the kernels with the host's own MEX compiler.
%   BUILD_KERNELS builds the kernels delivered for this platform into
%   build/mex below the project folder, as kernels.list in the project
%   folder lists them with their sources (every kernel on Linux and macOS,
%   fewer in MATLAB or Octave on Windows: those listed for win64, or win32
%   in a 32-bit one), with the compiler flags of flags.list there.
%   BUILD_KERNELS(FOLDER) builds them into FOLDER. Add that folder to the
%   path afterwards: it also receives each kernel's help text and the
%   toolbox's learner functions (toolbox/learner). BUILD_KERNELS(FOLDER,
%   PLATFORM) builds the set of PLATFORM ('linux', 'win64' or 'win32')
%   instead, still for this host.
%
%   Only the kernels whose compiled file is missing or older than one of
%   their sources, a header beside them or in frame/, flags.list or
%   kernels.list are built again; BUILD_KERNELS(..., 'force') builds every
%   one. BUILT = BUILD_KERNELS(...) returns the names of those it built.
%
%   In MATLAB this runs MATLAB's own mex (with 64-bit array sizes and
%   MATLAB's BLAS, libmwblas, which takes 64-bit integers) and names each
%   file with MATLAB's extension (mexext: .mexa64 on Linux, x86-64 or arm64,
%   .mexmaca64 on Apple silicon, .mexw64 on Windows); in GNU Octave it runs
%   mkoctfile --mex and names them .mex. The flags are those of every build
%   of the kernels: no contraction into fused multiply-add, no fast-math
%   (/fp:precise with Microsoft's compiler), the baseline instruction set of
%   the processor (x86-64 or armv8-a; none on Apple silicon, whose compiler
%   is clang), so the results are the same bits as those of the CMake
%   build. With MinGW on Windows the C and C++ runtimes are linked
%   statically (a MATLAB or Octave process has no MinGW runtime DLLs of its
%   own to lend), aligned vector moves are encoded as unaligned ones (this
%   needs binutils 2.38 or later), and a 32-bit build computes in SSE2
%   registers, not in the x87 unit's 80-bit ones.
%
%   A kernel whose libraries field in kernels.list is blas calls BLAS: in
%   MATLAB it is built for 64-bit BLAS integers, in Octave for 32-bit ones,
%   the width of each host's own BLAS.

root = fileparts(fileparts(mfilename('fullpath')));
force = ~isempty(varargin) && ischar(varargin{end}) && strcmpi(varargin{end}, 'force');
if force
  varargin(end) = [];
end
if numel(varargin) >= 1
  output_folder = varargin{1};
else
  output_folder = fullfile(root, 'build', 'mex');
end
in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if ispc()
  system_name = 'windows';
elseif ismac()
  system_name = 'macos';
else
  system_name = 'linux';
end
processor = host_processor(in_octave);
if numel(varargin) >= 2
  platform = varargin{2};
elseif ~ispc()
  platform = 'linux';
elseif strcmp(processor, 'x86')
  platform = 'win32';
else
  platform = 'win64';
end
if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
kernels = kernel_catalog(platform);
if isempty(kernels)
  error('build_kernels: no kernel of kernels.list is delivered for %s', platform);
end

% GCC's and clang's flags (CXXFLAGS, LDFLAGS) and those of Microsoft's compiler (COMPFLAGS);
% each compiler reads only its own. MATLAB's mex exports mexFunction alone of itself; in
% Octave the module flags and the Linux link flags do it.
flags_file = fullfile(root, 'flags.list');
flags = @(use) listed_flags(flags_file, use, {system_name, processor}, root);
gcc_flags = [flags('standard') ' ' flags('compile')];
gcc_link_flags = '';
if in_octave
  gcc_flags = [gcc_flags ' ' flags('module')];
end
if in_octave || ispc()
  gcc_link_flags = flags('link');
end
msvc_flags = flags('msvc');
if in_octave
  suffix = '.mex';
  saved_flags = getenv('CXXFLAGS');
  saved_link_flags = getenv('LDFLAGS');
  setenv('CXXFLAGS', strtrim([gcc_flags ' ' flags('optimize')]));
  setenv('LDFLAGS', strtrim([saved_link_flags ' ' gcc_link_flags]));
  restore = onCleanup(@() restore_flags(saved_flags, saved_link_flags));
else
  suffix = ['.' mexext()];
end

% What every kernel depends on beside its own sources and the headers of their folders.
frame = dir(fullfile(root, 'frame', '*.cpp'));
frame_sources = cellfun(@(f) ['frame/' f], {frame.name}, 'UniformOutput', false);
common = cellfun(@(f) fullfile(root, f), {'flags.list', 'kernels.list', 'cmake/mexfunction.map'}, ...
                 'UniformOutput', false);
built = cell(1, 0);
for i = 1:numel(kernels)
  name = kernels(i).name;
  sources = cellfun(@(f) fullfile(root, f), [kernels(i).sources, frame_sources], ...
                    'UniformOutput', false);
  output = fullfile(output_folder, [name suffix]);
  if ~force && up_to_date(output, [sources, common, headers_beside(sources)])
    continue;
  end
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
    [text, status] = mkoctfile('--mex', ['-I' root], blas{:}, '-o', output, sources{:});
    if status ~= 0
      error('build_kernels: building %s failed:\n%s', name, text);
    end
  else
    mex('-largeArrayDims', ['-I' root], ['CXXFLAGS=$CXXFLAGS ' gcc_flags], ...
        ['LDFLAGS=$LDFLAGS ' gcc_link_flags], ['COMPFLAGS=$COMPFLAGS ' msvc_flags], blas{:}, ...
        '-outdir', output_folder, '-output', name, sources{:});
  end
  built{end + 1} = name;
end
copyfile(fullfile(root, 'toolbox', 'help', '*.m'), output_folder);
learner = fullfile(root, 'toolbox', 'learner');
if ~isempty(dir(fullfile(learner, '*.m')))
  copyfile(fullfile(learner, '*.m'), output_folder);
end
fprintf('built %d of %d kernels into %s (the others were up to date)\n', numel(built), ...
        numel(kernels), output_folder);
if nargout == 0
  clear built;
end
end

function processor = host_processor(in_octave)
% The processor word of flags.list for this host: x86_64, x86 or aarch64. Octave gives the
% architecture it was built for (x86_64-pc-linux-gnu, i686-w64-mingw32,
% aarch64-apple-darwin23, ...); MATLAB names its platform (PCWIN64, PCWIN, MACI64, MACA64,
% GLNXA64), and on Linux the machine tells x86-64 from arm64.
architecture = computer();
if ~in_octave && strcmp(architecture, 'GLNXA64')
  [~, architecture] = system('uname -m');
end
architecture = lower(strtrim(architecture));
if strncmp(architecture, 'x86_64', 6) || any(strcmp(architecture, {'pcwin64', 'maci64'}))
  processor = 'x86_64';
elseif ~isempty(regexp(architecture, '^i[3-6]86', 'once')) || strcmp(architecture, 'pcwin')
  processor = 'x86';
elseif strncmp(architecture, 'aarch64', 7) || strncmp(architecture, 'arm64', 5) || ...
       strcmp(architecture, 'maca64')
  processor = 'aarch64';
else
  error('build_kernels: unknown processor of this host: %s', architecture);
end
end

function text = listed_flags(flags_file, use, holds, root)
% The flags of flags.list for `use` whose conditions all hold (each one of `holds`, or any).
words = {};
lines = regexp(fileread(flags_file), '\r?\n', 'split');
for i = 1:numel(lines)
  line = strtrim(lines{i});
  if isempty(line) || line(1) == '#'
    continue;
  end
  fields = regexp(line, '\s+', 'split');
  if numel(fields) < 3
    error('build_kernels: %s: a use, conditions and flags expected: %s', flags_file, line);
  end
  conditions = regexp(fields{2}, ',', 'split');
  if strcmp(fields{1}, use) && all(ismember(conditions, [holds, {'any'}]))
    words = [words, fields(3:end)];
  end
end
text = strrep(strjoin(words, ' '), '{root}', root);
end

function files = headers_beside(sources)
% The headers in the folders of the sources.
folders = unique(cellfun(@fileparts, sources, 'UniformOutput', false));
files = {};
for i = 1:numel(folders)
  found = dir(fullfile(folders{i}, '*.h'));
  files = [files, cellfun(@(f) fullfile(folders{i}, f), {found.name}, 'UniformOutput', false)];
end
end

function fresh = up_to_date(output, inputs)
% Whether the output exists and is newer than every input.
found = dir(output);
fresh = numel(found) == 1;
for i = 1:numel(inputs)
  if ~fresh
    return;
  end
  input = dir(inputs{i});
  fresh = ~isempty(input) && input(1).datenum < found.datenum;
end
end

function restore_flags(flags, link_flags)
setenv('CXXFLAGS', flags);
setenv('LDFLAGS', link_flags);
end
