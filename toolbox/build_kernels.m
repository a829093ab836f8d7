function build_kernels(output_folder)
%BUILD_KERNELS Build the fifteen kernels with the host's own MEX compiler.
%   BUILD_KERNELS builds every kernel into build/mex below the project
%   folder; BUILD_KERNELS(FOLDER) builds them into FOLDER. Add that folder to
%   the path afterwards: it also receives each kernel's help text.
%
%   In MATLAB this runs MATLAB's own mex (with 64-bit array sizes and
%   MATLAB's BLAS, libmwblas, which takes 64-bit integers); in GNU Octave it
%   runs mkoctfile --mex. Every source is compiled without contraction into
%   fused multiply-add and without fast-math, so the results are the same
%   bits as those of the CMake build.
%
%   metric_triplet_update calls BLAS: in MATLAB it is built for 64-bit BLAS
%   integers, in Octave for 32-bit ones, the width of each host's own BLAS.

root = fileparts(fileparts(mfilename('fullpath')));
if nargin < 1
  output_folder = fullfile(root, 'build', 'mex');
end
if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;

% Each kernel: its name, its gateway and core sources, and what it links against.
kernels = {
  'pair_sqnorms',            {'distance/pair_sqnorms_mex.cpp', 'distance/pair_sqnorms.cpp', 'distance/sqdistance.cpp'}
  'pair_sqnorms_capped',     {'distance/pair_sqnorms_capped_mex.cpp', 'distance/pair_sqnorms_capped.cpp', 'distance/sqdistance.cpp'}
  'margin_loss',             {'hinge/margin_loss_mex.cpp', 'hinge/margin_loss.cpp'}
  'margin_loss_split',       {'hinge/margin_loss_split_mex.cpp', 'hinge/margin_loss_split.cpp'}
  'margin_loss_slopes',      {'hinge/margin_loss_slopes_mex.cpp', 'hinge/margin_loss_slopes.cpp'}
  'pair_margin_loss',        {'hinge/pair_margin_loss_mex.cpp', 'hinge/pair_margin_loss.cpp', 'distance/sqdistance.cpp'}
  'pair_margin_loss_slopes', {'hinge/pair_margin_loss_slopes_mex.cpp', 'hinge/pair_margin_loss_slopes.cpp', 'distance/sqdistance.cpp'}
  'triplet_rank1_sum',       {'assembly/triplet_rank1_sum_mex.cpp', 'assembly/triplet_rank1_sum.cpp'}
  'link_rank1_sum',          {'assembly/link_rank1_sum_mex.cpp', 'assembly/link_rank1_sum.cpp'}
  'link_scaled_sqnorms',     {'assembly/link_scaled_sqnorms_mex.cpp', 'assembly/link_scaled_sqnorms.cpp'}
  'metric_triplet_update',   {'update/metric_triplet_update_mex.cpp', 'update/metric_triplet_update.cpp'}
  'k_lowest',                {'select/k_lowest_mex.cpp', 'select/k_lowest.cpp'}
  'overshoot_columnwise',    {'select/overshoot_columnwise_mex.cpp', 'select/overshoot.cpp'}
  'overshoot_anchorwise',    {'select/overshoot_anchorwise_mex.cpp', 'select/overshoot.cpp'}
  'bin_totals',              {'select/bin_totals_mex.cpp', 'select/bin_totals.cpp'}
};

gcc_flags = '-std=c++17 -ffp-contract=off -fno-fast-math';
if in_octave
  saved_flags = getenv('CXXFLAGS');
  setenv('CXXFLAGS', [gcc_flags ' -O2']);
  restore = onCleanup(@() setenv('CXXFLAGS', saved_flags));
end
for i = 1:size(kernels, 1)
  name = kernels{i, 1};
  sources = cellfun(@(f) fullfile(root, f), [kernels{i, 2}, {'frame/gateway.cpp'}], ...
                    'UniformOutput', false);
  blas = {};
  if strcmp(name, 'metric_triplet_update')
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
        'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise', blas{:}, ...
        '-outdir', output_folder, '-output', name, sources{:});
  end
end
copyfile(fullfile(root, 'toolbox', 'help', '*.m'), output_folder);
fprintf('built %d kernels into %s\n', size(kernels, 1), output_folder);
end
