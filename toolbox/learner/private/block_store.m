function varargout = block_store(action, varargin)
%BLOCK_STORE Values that blocks of a search leave in the process that ran them.
%   OUTS = BLOCK_STORE('keep', KEY, BLOCKS, OUTS) takes from each block output
%   OUTS{i} = {RESULT, CLOCK, VALUE} its VALUE and keeps it for block
%   BLOCKS(i) under KEY, and returns the outputs without it ({RESULT,
%   CLOCK}); outputs of two elements keep nothing. A KEY other than the one
%   kept drops every value kept before: a process keeps the values of one
%   search at a time.
%   VALUE = BLOCK_STORE('get', KEY, J) is the value kept for block J under
%   KEY (an error where there is none: the block ran elsewhere, or its values
%   were dropped).
%   BLOCK_STORE('clear') drops every value.
%   KEY = BLOCK_STORE('key') is a key of this process no other call gave.
%
%   Worker processes forked from this one read its values as they were at the
%   fork (RUN_BLOCKS).

persistent kept made
if isempty(kept)
  kept = struct('key', '', 'values', {{}});
  made = 0;
end
switch action
  case 'keep'
    [key, blocks, outs] = varargin{:};
    if ~strcmp(kept.key, key)
      kept = struct('key', key, 'values', {{}});
    end
    for i = 1:numel(outs)
      if numel(outs{i}) >= 3
        kept.values{blocks(i)} = outs{i}{3};
        outs{i} = outs{i}(1:2);
      end
    end
    varargout = {outs};
  case 'get'
    [key, j] = varargin{:};
    if ~strcmp(kept.key, key) || j > numel(kept.values) || isempty(kept.values{j})
      error('block_store:missing', 'block_store: no values of block %d of search %s here', ...
            j, key);
    end
    varargout = {kept.values{j}};
  case 'clear'
    kept = struct('key', '', 'values', {{}});
  case 'key'
    made = made + 1;
    if exist('OCTAVE_VERSION', 'builtin')
      pid = getpid();
    else
      pid = feature('getpid');
    end
    varargout = {sprintf('%d.%d', pid, made)};
end
end
