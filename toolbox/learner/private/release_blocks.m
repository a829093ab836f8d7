function release_blocks(pool)
%RELEASE_BLOCKS The values that the blocks of a learning kept (BLOCK_STORE), dropped.
%   RELEASE_BLOCKS(POOL) drops them in this process and, where POOL.cluster
%   holds open connections of Octave's parallel package, on each server
%   (without waiting for it). A connection that fails here is left as it is:
%   the learning's results are made already, and the next call finds out.

block_store('clear');
if isempty(pool.cluster) || ~exist('OCTAVE_VERSION', 'builtin') || ...
   ~isa(pool.cluster, 'pconnections')
  return
end
try
  info = network_get_info(pool.cluster);
  for s = find(~[info.local_machine] & [info.open])
    % (A server that ran no block of this learning may not have the learner's private
    % folder on its path; an error there would fail its next command.)
    reval('try; block_store (''clear''); catch; end_try_catch;', pool.cluster(s));
  end
catch
end
end
