function [results, clock] = run_blocks(block, count, pool, progress)
%RUN_BLOCKS The blocks of a search, in this process or spread over worker processes.
%   [RESULTS, CLOCK] = RUN_BLOCKS(BLOCK, COUNT, POOL) calls OUT = BLOCK(B)
%   for the blocks B = 1, ..., COUNT, each OUT a cell {RESULT, CLOCK} (the
%   block's result and its kernels' times, KERNEL_CLOCK), and returns the
%   1 x COUNT cell RESULTS of their results, in block order, and the sum of
%   their clocks. BLOCK must be a handle to an anonymous function whose body
%   calls function files (this folder's among them): worker processes
%   cannot reach subfunctions.
%
%   POOL.workers = 1 runs the blocks one after the other here. With more,
%   they go to that many local worker processes: in Octave through
%   parcellfun of the parallel package (Debian: octave-parallel), loaded
%   here when it is installed; in MATLAB through parfor of the Parallel
%   Computing Toolbox. Each block's result depends on that block alone and
%   the results are gathered in block order, so they are the same as in one
%   process. Without the package or toolbox the call raises
%   CALLER:noWorkers, CALLER being POOL.caller.
%
%   RUN_BLOCKS(..., PROGRESS) prints, in this process, how many blocks are
%   done every ten seconds, after the words PROGRESS ('' prints nothing).

if nargin < 4
  progress = '';
end
outs = cell(1, count);
if ~isempty(pool.cluster)
  error([pool.caller ':cluster'], '%s: the cluster option is not available yet', pool.caller);
elseif pool.workers <= 1 || count <= 1
  started = tic;
  shown = 0;
  for b = 1:count
    outs{b} = block(b);
    if ~isempty(progress) && toc(started) - shown >= 10
      shown = toc(started);
      fprintf('           %s: %d of %d blocks, %.1f s\n', progress, b, count, shown);
    end
  end
elseif exist('OCTAVE_VERSION', 'builtin') ~= 0
  if exist('parcellfun', 'file') == 0
    try
      pkg('load', 'parallel');
    catch
      error([pool.caller ':noWorkers'], ...
            '%s: worker processes need the parallel package (Debian: octave-parallel)', ...
            pool.caller);
    end
  end
  % A worker finds the functions of this folder once it has it on its own path.
  here = fileparts(mfilename('fullpath'));
  remote = @(b) subsref({addpath(here), block(b)}, struct('type', '{}', 'subs', {{2}}));
  outs = parcellfun(pool.workers, remote, num2cell(1:count), 'UniformOutput', false, ...
                    'VerboseLevel', 0);
  outs = reshape(outs, 1, count);
else
  if isempty(ver('parallel'))
    error([pool.caller ':noWorkers'], ...
          '%s: worker processes need the Parallel Computing Toolbox', pool.caller);
  end
  parfor (b = 1:count, pool.workers)
    outs{b} = block(b);
  end
end
results = cell(1, count);
clock = kernel_clock();
for b = 1:count
  results{b} = outs{b}{1};
  clock = kernel_clock(clock, outs{b}{2});
end
end
