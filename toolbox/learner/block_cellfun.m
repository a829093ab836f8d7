function [results, seconds] = block_cellfun(fun, count, workers)
%BLOCK_CELLFUN Blocks of a search, in this process or spread over worker processes.
%   [RESULTS, SECONDS] = BLOCK_CELLFUN(FUN, COUNT, WORKERS) calls
%   [R, S] = FUN(B) for the blocks B = 1, ..., COUNT and returns the 1 x COUNT
%   cell RESULTS of their R, in block order, and the sum of their S (rows
%   of the same length: the kernel times of each block). FUN must be a handle to an anonymous
%   function whose body calls a function file (worker processes cannot reach
%   subfunctions).
%
%   WORKERS = 1 runs the blocks one after the other here. With WORKERS > 1
%   they go to that many local worker processes: in Octave through
%   parcellfun of the parallel package (Debian: octave-parallel), loaded
%   here when it is installed; in MATLAB through parfor of the Parallel
%   Computing Toolbox. Each block's result depends on that block alone and
%   the results are gathered in block order, so they are the same as in one
%   process. Without the package or toolbox the call raises
%   block_cellfun:noWorkers.
%
%   See also LEARN_METRIC, KNN_ACCURACY, LEARNER_BLOCK.

results = cell(1, count);
parts = cell(1, count);
if workers <= 1 || count <= 1
  for b = 1:count
    [results{b}, parts{b}] = fun(b);
  end
elseif exist('OCTAVE_VERSION', 'builtin') ~= 0
  if exist('parcellfun', 'file') == 0
    try
      pkg('load', 'parallel');
    catch
      error('block_cellfun:noWorkers', ...
            'block_cellfun: worker processes need the parallel package (Debian: octave-parallel)');
    end
  end
  [results, parts] = parcellfun(workers, fun, num2cell(1:count), 'UniformOutput', false);
  results = reshape(results, 1, count);
else
  if isempty(ver('parallel'))
    error('block_cellfun:noWorkers', ...
          'block_cellfun: worker processes need the Parallel Computing Toolbox');
  end
  parfor (b = 1:count, workers)
    [results{b}, parts{b}] = fun(b);
  end
end
seconds = sum(vertcat(parts{:}), 1);
end
