function [clock, varargout] = kernel_clock(clock, name, varargin)
%KERNEL_CLOCK The time spent in each kernel: a call timed, or another clock added.
%   CLOCK = KERNEL_CLOCK() is an empty clock, a struct with one field per
%   kernel holding its seconds and calls (LEARN_METRIC's INFO.kernel_seconds).
%   [CLOCK, OUT1, OUT2, ...] = KERNEL_CLOCK(CLOCK, NAME, ARGS...) calls the
%   kernel NAME with ARGS and adds its time and one call to CLOCK.
%   CLOCK = KERNEL_CLOCK(CLOCK, OTHER) adds the seconds and calls of the clock
%   OTHER (that of a block run elsewhere), and CLOCK = KERNEL_CLOCK(CLOCK,
%   OTHERS) those of each clock of the cell OTHERS.

if nargin == 0
  clock = struct();
  return
end
if iscell(name) && numel(name) == 1
  name = name{1};
elseif iscell(name)
  % The clocks of many blocks, most often with the same kernels (or none): summed kernel by
  % kernel.
  try
    many = [struct([]), name{:}];
  catch
    name = name(~cellfun(@(c) isempty(fieldnames(c)), name));
    try
      many = [struct([]), name{:}];
    catch
      for i = 1:numel(name)
        clock = kernel_clock(clock, name{i});
      end
      return
    end
  end
  for field = reshape(fieldnames(many), 1, [])
    each = [many.(field{1})];
    clock = add(clock, field{1}, sum([each.seconds]), sum([each.calls]));
  end
  return
end
if isstruct(name)
  names = fieldnames(name);
  for i = 1:numel(names)
    clock = add(clock, names{i}, name.(names{i}).seconds, name.(names{i}).calls);
  end
  return
end
started = tic;
if nargout <= 1
  feval(name, varargin{:});
else
  [varargout{1:nargout - 1}] = feval(name, varargin{:});
end
clock = add(clock, name, toc(started), 1);
end

function clock = add(clock, name, seconds, calls)
if isfield(clock, name)
  clock.(name).seconds = clock.(name).seconds + seconds;
  clock.(name).calls = clock.(name).calls + calls;
else
  clock.(name) = struct('seconds', seconds, 'calls', calls);
end
end
