function [results, clock, seconds] = run_blocks(block, count, pool, progress, key, made)
%RUN_BLOCKS The blocks of a search, in this process, over worker processes or over servers.
%   [RESULTS, CLOCK] = RUN_BLOCKS(BLOCK, COUNT, POOL) calls OUT = BLOCK(B)
%   for the blocks B = 1, ..., COUNT, each OUT a cell {RESULT, CLOCK} (the
%   block's result and its kernels' times, KERNEL_CLOCK), and returns the
%   1 x COUNT cell RESULTS of their results, in block order, and the sum of
%   their clocks: the kernels' seconds over all blocks, wherever they ran,
%   which exceed the time the search took where blocks run side by side.
%   [RESULTS, CLOCK, SECONDS] = RUN_BLOCKS(...) also gives that time, the
%   seconds from the call to its return in this process. BLOCK must be a
%   handle to an anonymous function whose body calls function files (this
%   folder's among them): other processes cannot reach subfunctions.
%
%   POOL.workers = 1 runs the blocks one after the other here. With more,
%   they go to that many local worker processes: in Octave through
%   parcellfun of the parallel package (Debian: octave-parallel), loaded
%   here when it is installed; in MATLAB through parfor of the Parallel
%   Computing Toolbox. Without the package or toolbox the call raises
%   CALLER:noWorkers, CALLER being POOL.caller.
%
%   A non-empty POOL.cluster spreads the blocks over servers instead (see
%   CLUSTER_BLOCKS below): in Octave the connections that pconnect of the
%   parallel package returned, each server started with the kernels and
%   this learner on its path; in MATLAB the current parallel pool (gcp),
%   through parfor. Anything else raises CALLER:cluster.
%
%   Each block's result depends on that block alone and the results are
%   gathered in block order, so they are the same as in one process, bit
%   for bit.
%
%   RUN_BLOCKS(..., PROGRESS) prints, in this process, how many blocks are
%   done every ten seconds, after the words PROGRESS ('' prints nothing).
%
%   RUN_BLOCKS(..., PROGRESS, KEY) lets the blocks keep values where they
%   run: an output {RESULT, CLOCK, VALUE} keeps VALUE there under KEY
%   (BLOCK_STORE), and only RESULT comes back. The first call with a KEY
%   places the blocks as above; every later call with the same KEY runs each
%   block where it ran then, so that it finds its values (with workers:
%   here, where the workers' values came back to). A process keeps one
%   KEY's values at a time.
%
%   RUN_BLOCKS(..., PROGRESS, KEY, MADE) says how servers can make values of
%   BLOCK's variables themselves instead of being sent them: MADE is a
%   struct array, each element the variable NAME = MAKE(INPUTS{:}) (MAKE
%   the name of a function file, the same on the servers), from values sent
%   or held there (the mapped points of a new map, from the points the
%   servers hold). A server makes them in MADE's order. Where CHECKED, it
%   sends the value's digest (VALUE_DIGEST); where that differs from the
%   digest of this process's value (another BLAS, say), the value itself is
%   sent and the blocks the server ran with its own run again, so that the
%   results are those of this process's bits. (A value whose bits do not
%   change the blocks' results, such as a conservative filter, or that every
%   machine makes the same, needs no check.) These values live for the call
%   only: a later call needs them in its own MADE, or sends them.

if nargin < 4
  progress = '';
end
if nargin < 5
  key = '';
end
if nargin < 6
  made = struct('name', {}, 'make', {}, 'inputs', {}, 'checked', {});
end
persistent placed
if isempty(placed)
  placed = struct('key', '', 'where', []);
end
% Where each block ran at the first call with KEY: 0 here, s on server s of the cluster.
where = [];
if ~isempty(key) && strcmp(placed.key, key)
  where = placed.where;
end
started = tic;
outs = cell(1, count);
octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
here_only = ~isempty(where) && ~any(where);
if ~isempty(pool.cluster) && ~here_only
  if octave
    [outs, where] = cluster_blocks(block, count, pool, progress, key, where, made);
  else
    if ~isa(pool.cluster, 'parallel.Pool') || ~isequal(pool.cluster, gcp('nocreate'))
      error([pool.caller ':cluster'], ...
            '%s: option cluster takes the current parallel pool (gcp) in MATLAB', pool.caller);
    end
    parfor b = 1:count
      outs{b} = block(b);
    end
  end
elseif pool.workers <= 1 || count <= 1 || here_only
  outs = blocks_here(block, 1:count, outs, progress, started);
elseif octave
  load_parallel(pool.caller);
  % A worker finds the functions of this folder once it has it on its own path, added at its
  % first block (adding it again at every block rescanned the path, as long as the block).
  here = fileparts(mfilename('fullpath'));
  listed = [pathsep here pathsep];
  remote = @(b) subsref({~isempty(strfind([pathsep path() pathsep], listed)) || ...
                         isempty(addpath(here)), block(b)}, struct('type', '{}', 'subs', {{2}}));
  % In runs of consecutive blocks, 50 a process where there are more than that (a block alone
  % costs a message each way: the searches on 60,000 images took 10% less with 4 workers).
  outs = parcellfun(pool.workers, remote, num2cell(1:count), 'UniformOutput', false, ...
                    'VerboseLevel', 0, 'ChunksPerProc', 50);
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
if ~isempty(key)
  outs = block_store('keep', key, 1:count, outs);
  if isempty(where)
    where = zeros(1, count);
  end
  placed = struct('key', key, 'where', where);
end
results = cell(1, count);
clocks = cell(1, count);
for b = 1:count
  results{b} = outs{b}{1};
  clocks{b} = outs{b}{2};
end
clock = kernel_clock(kernel_clock(), clocks);
seconds = toc(started);
end

function outs = blocks_here(block, blocks, outs, progress, started)
% OUTS{b} = BLOCK(b) for the BLOCKS, here, one after the other; the count of blocks done every
% ten seconds after the words PROGRESS ('' prints nothing), of the STARTED call.
shown = 0;
for b = blocks
  outs{b} = block(b);
  if ~isempty(progress) && toc(started) - shown >= 10
    shown = toc(started);
    fprintf('           %s: %d of %d blocks, %.1f s\n', progress, nnz(~cellfun(@isempty, outs)), ...
            numel(outs), shown);
  end
end
end

function load_parallel(caller)
% Octave's parallel package, loaded where it is installed but not loaded yet.
if exist('parcellfun', 'file') == 0
  try
    pkg('load', 'parallel');
  catch
    error([caller ':noWorkers'], ...
          '%s: worker processes need the parallel package (Debian: octave-parallel)', caller);
  end
end
end

function [outs, where] = cluster_blocks(block, count, pool, progress, key, where, made)
%CLUSTER_BLOCKS The blocks over the servers of a cluster of Octave's parallel package.
%   The connections are those pconnect returned (TLS with SRP authentication
%   is the package's default; they are taken as they are). BLOCK goes to each
%   server once, as its text and the values of its variables, each value only
%   where it differs from the one that server kept from the calls before, or
%   as the way to make it there (MADE; checked by its digest). With a KEY,
%   the blocks that ran on a server before (WHERE) run there again, and
%   every block runs in the server's own session. Else this process runs
%   the first block, timed, and where the others would take less time here
%   than sending the servers the values they lack, the digests of the values
%   they make and the servers' share of the work, runs them all here.
%   Otherwise each server's first run of blocks holds one block per local
%   process (network_set's nlocaljobs, else the server's cores, through
%   parcellfun there); then each server is given the next run whenever it
%   has sent its last results: half its share of the blocks left, at least
%   one per local process. Each server finds the kernels and the learner on
%   its path (it was started with their folder on Octave's path), adds the
%   learner's private folder itself and must have the very files of this
%   client (LEARNER_FINGERPRINT), or its results could differ. Where a server
%   fails (its connection closes, or it sends nothing for 10 s plus four
%   times what its run should take, while it holds blocks) or a block fails
%   there, or the call is interrupted, the connections are closed (another
%   call could not tell old results from new ones) and the call raises
%   CALLER:cluster; no result is returned. (Sending has no time limit: a
%   server that stops while it is sent more than the network buffers hold
%   keeps the call waiting; so does one that stops while it sends its
%   results, which it packs into one array for that: PACKED_VALUE.)
caller = pool.caller;
conns = pool.cluster;
if ~isa(conns, 'pconnections')
  error([caller ':cluster'], ['%s: option cluster takes the connections to the servers ', ...
                              'that pconnect of the parallel package returns (conns = ', ...
                              'pconnect ({''host1'', ''host2''})), not a %s'], caller, ...
        class(conns));
end
try
  info = network_get_info(conns);
catch failure
  error([caller ':cluster'], ['%s: the cluster''s connections are closed (%s); connect ', ...
                              'again with pconnect'], caller, failure.message);
end
servers = find(~[info.local_machine]);
if isempty(servers)
  error([caller ':cluster'], '%s: the cluster''s connections hold no server', caller);
end
if ~all([info(servers).open])
  error([caller ':cluster'], ['%s: the cluster''s connections are closed (a server failed ', ...
                              'or sclose closed them); connect again with pconnect'], caller);
end
if count <= 1
  % One block: here, as fast and the same.
  outs = cell(1, count);
  for b = 1:count
    outs{b} = block(b);
  end
  where = zeros(1, count);
  return
end
names = {info(servers).peername};
jobs = [info(servers).nlocaljobs];
cores = [info(servers).nproc];
jobs(jobs == 0) = cores(jobs == 0);
if ~isempty(key)
  % Blocks that keep values run in the server's own session (parcellfun there gives each block
  % to whichever of its processes is free, where the values of another block are not).
  jobs(:) = 1;
end
% Until the call has returned, any way out (an error, an interrupt) closes the connections.
state = containers.Map({'done'}, {false});
closer = onCleanup(@() close_unless_done(conns, state));
try
  places = arrayfun(@(i) sprintf('%s:%d', i.network_id, i.real_node_id), info(servers), ...
                    'UniformOutput', false);
  [outs, where] = spread(block, count, conns, servers, names, places, jobs, caller, progress, ...
                         key, where, made);
catch failure
  message = failure.message;
  if ~strcmp(failure.identifier, [caller ':cluster'])
    message = sprintf('%s: the cluster failed: %s', caller, message);
  end
  error([caller ':cluster'], '%s; the connections are closed (connect again with pconnect)', ...
        message);
end
state('done') = true;
end

function [outs, where] = spread(block, count, conns, servers, names, places, jobs, caller, ...
                               progress, key, where, made)
% The blocks over the servers (CLUSTER_BLOCKS), their outputs in block order, and where each
% ran (0 here, s on server s). PLACES name the servers across calls (their network and place in
% it). Where WHERE is given, each block runs there; else each server takes the next blocks
% whenever it is free, or all run here where that is faster (below).
persistent holding rate digesting
if isempty(holding)
  holding = containers.Map();
  % Bytes a second that sending reaches, measured at each send of more than 1 MB; until then,
  % a guess (about that of a gigabit link).
  rate = 1e8;
  % Bytes a second of VALUE_DIGEST here, measured likewise; until then, a guess.
  digesting = 2.5e8;
end
started = tic;
% The block to each server as its text and the values of its variables, each value only where
% it differs from the one the server holds from the calls before (most of a search's data is
% the same at every search), or as the way to make it there (MADE). The server answers with
% the fingerprint of the learner and the kernels it finds (LEARNER_FINGERPRINT; '' where it
% finds no learn_metric) and the digests of the values it made, or the message of the error
% that making the block raised, and goes on with its first run at once: a run made with a
% value whose digest differs from this process's is run again, once the server has this
% process's value.
described = functions(block);
values = struct();
if ~isempty(described.workspace)
  values = described.workspace{1};
end
variables = fieldnames(values)';
listed = sprintf('''%s'', ', variables{:});
listed = listed(1:end - min(2, end));
make = sprintf(['kernels_fresh_ = precv (sockets(1)); ', ...
                'kernels_found_ = which (''learn_metric''); ', ...
                'if (isempty (kernels_found_)) psend ({'''', ''''}, sockets(1)); else ', ...
                'addpath (fullfile (fileparts (kernels_found_), ''private'')); ', ...
                'if (! exist (''kernels_held_'', ''var'')) kernels_held_ = struct (); endif; ', ...
                'if (! exist (''kernels_print_'', ''var'')) ', ...
                'kernels_print_ = learner_fingerprint (fileparts (kernels_found_)); endif; ', ...
                'kernels_text_ = ''%s''; ', ...
                'try; [kernels_block_, kernels_held_, kernels_made_] = remote_block (', ...
                'kernels_text_, kernels_held_, kernels_fresh_, {%s}); ', ...
                'catch kernels_error_; kernels_made_ = kernels_error_.message; end_try_catch; ', ...
                'psend ({kernels_print_, kernels_made_}, sockets(1)); endif; ', ...
                'clear kernels_found_ kernels_fresh_ kernels_made_ kernels_error_;'], ...
               strrep(described.function, '''', ''''''), listed);
% Where a server made a value otherwise than this process, it is sent this process's value
% and makes the block again.
fix = sprintf(['kernels_fresh_ = precv (sockets(1)); [kernels_block_, kernels_held_] = ', ...
               'remote_block (kernels_text_, kernels_held_, kernels_fresh_, {%s}); ', ...
               'clear kernels_fresh_;'], listed);
fresh = cell(1, numel(servers));
known = cell(1, numel(servers));
bytes = zeros(1, numel(servers));
for s = 1:numel(servers)
  kept = struct();
  if holding.isKey(places{s})
    kept = holding(places{s});
  end
  [fresh{s}, known{s}] = values_to_send(values, made, kept);
  bytes(s) = sizeof(fresh{s});
end
% The values that servers make and check, whose digests this process makes too.
asked = {};
for s = 1:numel(servers)
  if isfield(fresh{s}, 'kernels_made_')
    recipes = fresh{s}.kernels_made_;
    asked = [asked, {recipes([recipes.checked]).name}];
  end
end
asked = unique(asked);
digested = sum(cellfun(@(name) sizeof(values.(name)), asked));
% Blocks placed before go where they ran, each server's in runs as below. Else this process
% runs the first block itself, timed: the time a block takes, which bounds how long a server
% may stay silent (ALLOWED_SILENCE) until the servers' own runs tell more (the slowest block
% per process). Where the other blocks would take less time here than the sending, the digests
% of the values the servers make and the servers' share of the blocks, they all run here (a
% few blocks of little work on new data, say).
placing = isempty(where);
outs = cell(1, count);
per_block = NaN;
long = false;
if placing
  where = zeros(1, count);
  queues = {2:count};
  queue_of = ones(1, numel(servers));
  timer = tic;
  outs{1} = block(1);
  per_block = toc(timer);
  left = count - 1;
  if left * per_block <= sum(bytes) / rate + digested / digesting + left * per_block / sum(jobs)
    outs = blocks_here(block, 2:count, outs, progress, started);
    return
  end
  own = [];
  done = 1;
else
  queues = arrayfun(@(s) find(where == s), 1:numel(servers), 'UniformOutput', false);
  queue_of = 1:numel(servers);
  own = find(where == 0);
  done = 0;
end
% Each server its values, then at once its first run: one block per local process; while this
% process makes the digests of values the servers make, enough blocks to keep them busy as
% long (as many as the first block's time says, or a quarter of those placed there before).
runs = cell(1, numel(servers));
sent = zeros(1, numel(servers));
busy = false(1, numel(servers));
stale = false(1, numel(servers));
sending = tic;
for s = 1:numel(servers)
  send(conns, servers, s, names, caller, make, fresh{s});
  q = queue_of(s);
  if ~isempty(queues{q})
    first = jobs(s);
    if digested > 0 && placing
      first = max(first, min(ceil(digested / digesting / per_block), ...
                             floor(count / (2 * numel(servers)))));
    elseif digested > 0
      first = max(first, ceil(numel(queues{q}) / 4));
    end
    runs{s} = queues{q}(1:min(first, end));
    queues{q} = queues{q}(numel(runs{s}) + 1:end);
    send(conns, servers, s, names, caller, ...
         run_command(runs{s}, min(jobs(s), numel(runs{s})), key));
    sent(s) = toc(started);
    busy(s) = true;
    where(runs{s}) = s;
  end
end
if sum(bytes) > 1e6
  rate = sum(bytes) / toc(sending);
end
% This process's digests of the values the servers make, while they make theirs.
fresh = [];
timer = tic;
mine = struct();
for name = asked
  mine.(name{1}) = value_digest(values.(name{1}));
end
if digested > 1e6
  digesting = digested / toc(timer);
end
here = fileparts(fileparts(mfilename('fullpath')));
print = own_fingerprint(here);
% Each server's first answer is its fingerprint; the sending's time bounds its wait (on a
% network slow enough, sending is the most of it).
waiting = true(1, numel(servers));
allowed = 10 + 10 * toc(started);
while any(waiting)
  for s = answered(conns, servers, waiting, zeros(1, numel(servers)), allowed, started, ...
                   names, caller)
    found = receive(conns, servers, s, names, caller);
    if ~iscell(found) || numel(found) ~= 2
      found = {'', ''};
    end
    if isempty(found{1})
      error([caller ':cluster'], ['%s: server %s finds no learn_metric on its path: start ', ...
                                  'its pserver with the folder of the kernels and the ', ...
                                  'learner on Octave''s path (OCTAVE_PATH=FOLDER)'], caller, ...
            names{s});
    elseif ~strcmp(found{1}, print)
      error([caller ':cluster'], ['%s: server %s has another build of the learner or the ', ...
                                  'kernels than this client (%s): its results could differ'], ...
            caller, names{s}, here);
    elseif ischar(found{2})
      error([caller ':cluster'], '%s: server %s failed to make the blocks'' values: %s', ...
            caller, names{s}, found{2});
    end
    % The values it made otherwise than this process, sent; the run under way there is made
    % with them and so runs again.
    differing = struct();
    for name = reshape(fieldnames(found{2}), 1, [])
      if ~strcmp(found{2}.(name{1}), mine.(name{1}))
        differing.(name{1}) = values.(name{1});
      end
    end
    if ~isempty(fieldnames(differing))
      send(conns, servers, s, names, caller, fix, differing);
      stale(s) = busy(s);
    end
    waiting(s) = false;
    % The server starts its first run now.
    sent(s) = toc(started);
  end
end
for b = own
  timer = tic;
  outs{b} = block(b);
  per_block = max([per_block, toc(timer)]);
end
done = done + numel(own);
% What each server holds now; the servers of other networks are gone (a network that failed
% is closed), and what was kept for them with them.
for place = holding.keys()
  if ~any(strcmp(strtok(place{1}, ':'), strtok(places, ':')))
    holding.remove(place{1});
  end
end
for s = 1:numel(servers)
  holding(places{s}) = known{s};
end
shown = 0;
while done < count
  for s = find(~busy)
    q = queue_of(s);
    if isempty(queues{q})
      continue
    end
    % Half the server's share of what is left, at least a block per local process; of blocks
    % placed before, all it has left (its first run has timed them).
    left = numel(queues{q});
    share = sum(jobs(queue_of == q));
    if placing
      left = min(left, max(jobs(s), ceil(left * jobs(s) / (2 * share))));
    end
    runs{s} = queues{q}(1:left);
    queues{q} = queues{q}(numel(runs{s}) + 1:end);
    send(conns, servers, s, names, caller, ...
         run_command(runs{s}, min(jobs(s), numel(runs{s})), key));
    sent(s) = toc(started);
    busy(s) = true;
    where(runs{s}) = s;
  end
  for s = answered(conns, servers, busy, sent, allowed_silence(runs, jobs, per_block), ...
                   started, names, caller)
    got = packed_value(receive(conns, servers, s, names, caller));
    busy(s) = false;
    if stale(s)
      q = queue_of(s);
      queues{q} = [runs{s}, queues{q}];
      stale(s) = false;
      continue
    end
    if ischar(got)
      error([caller ':cluster'], '%s: a block failed on server %s: %s', caller, names{s}, got);
    end
    outs(runs{s}) = reshape(got, 1, []);
    done = done + numel(runs{s});
    % A short run takes mostly the time of the way there and back (which took 40 ms at times
    % here, the network stack holding back small messages): once runs of at least 4 blocks a
    % process and 0.25 s are done, they alone set the time a block takes.
    rounds = ceil(numel(runs{s}) / jobs(s));
    elapsed = toc(started) - sent(s);
    seconds = elapsed / rounds;
    if rounds >= 4 && elapsed >= 0.25 && ~long
      per_block = seconds;
      long = true;
    elseif (rounds >= 4 && elapsed >= 0.25) || ~long
      per_block = max(per_block, seconds);
    end
  end
  if ~isempty(progress) && toc(started) - shown >= 10
    shown = toc(started);
    fprintf('           %s: %d of %d blocks, %.1f s\n', progress, done, count, shown);
  end
end
% The values MADE describes live for this call only, on the servers (the mapped points of a
% trial map, say, are of no use after it) and so in what this process knows they hold.
transient = {made.name};
drop = sprintf('''%s'', ', transient{:});
drop = sprintf(['clear kernels_block_ kernels_text_; kernels_held_ = rmfield (kernels_held_, ', ...
                'intersect (fieldnames (kernels_held_), {%s}));'], drop(1:end - min(2, end)));
for s = 1:numel(servers)
  send(conns, servers, s, names, caller, drop);
  holding(places{s}) = rmfield(known{s}, intersect(fieldnames(known{s}), transient));
end
end

function [fresh, known] = values_to_send(values, made, kept)
% What a server that holds KEPT (the values this process sent it, by name) is sent of a block's
% VALUES: those it lacks, each of more than 1 kB as the name of a value the server holds that
% is equal to it where there is one (the points a call made its mapped points from, say, are
% the next call's Z); and for each value it lacks that MADE says how to make, the way to make
% it instead, where that takes less than a quarter of its bytes (FRESH.kernels_made_), each
% input of more than 1 kB likewise as the name of an equal value held, else sent under a name
% of its own. KNOWN is what the server holds after.
fresh = struct();
known = kept;
held = @(name) isfield(kept, name) && isequal(kept.(name), values.(name));
for name = reshape(fieldnames(values), 1, [])
  if ~any(strcmp({made.name}, name{1})) && ~held(name{1})
    fresh.(name{1}) = values.(name{1});
    if sizeof(values.(name{1})) > 1024
      holder = equal_value(known, values.(name{1}));
      if ~isempty(holder)
        fresh.(name{1}) = struct('kernels_held_', holder);
      end
    end
    known.(name{1}) = values.(name{1});
  end
end
recipes = made([]);
for m = 1:numel(made)
  name = made(m).name;
  if ~isfield(values, name) || held(name)
    continue
  end
  recipe = made(m);
  inputs = struct();
  for a = 1:numel(recipe.inputs)
    if sizeof(recipe.inputs{a}) > 1024
      holder = equal_value(known, recipe.inputs{a});
      if isempty(holder)
        holder = sprintf('kernels_made_%d_%d_', m, a);
        inputs.(holder) = recipe.inputs{a};
      end
      recipe.inputs{a} = struct('kernels_held_', holder);
    end
  end
  if 4 * sizeof(recipe) < sizeof(values.(name))
    recipes(end + 1) = recipe;
    for holder = reshape(fieldnames(inputs), 1, [])
      fresh.(holder{1}) = inputs.(holder{1});
      known.(holder{1}) = inputs.(holder{1});
    end
  else
    fresh.(name) = values.(name);
  end
  known.(name) = values.(name);
end
if ~isempty(recipes)
  fresh.kernels_made_ = recipes;
end
end

function name = equal_value(known, value)
% The name of a value of KNOWN equal to VALUE ('' where there is none).
name = '';
for field = reshape(fieldnames(known), 1, [])
  other = known.(field{1});
  if strcmp(class(other), class(value)) && isequal(size(other), size(value)) && ...
     isequal(other, value)
    name = field{1};
    return
  end
end
end

function seconds = allowed_silence(runs, jobs, per_block)
% How long each server may send nothing while it holds its run of blocks: 10 s and four times
% what the run should take at the slowest time per block seen (PER_BLOCK; a minute while there
% is none).
seconds = repmat(60, 1, numel(runs));
if ~isnan(per_block)
  seconds = 10 + 4 * per_block * ceil(cellfun(@numel, runs) ./ jobs);
end
end

function print = own_fingerprint(folder)
% LEARNER_FINGERPRINT of FOLDER, made again only when a file there has changed. (A server makes
% its own once a session.)
persistent known
listing = [reshape(dir(folder), [], 1); reshape(dir(fullfile(folder, 'private')), [], 1)];
fields = [{listing.name}; {listing.bytes}; {listing.datenum}];
signature = sprintf('%s %d %.10g;', fields{:});
if isempty(known) || ~strcmp(known{1}, folder) || ~strcmp(known{2}, signature)
  known = {folder, signature, learner_fingerprint(folder)};
end
print = known{3};
end

function send(conns, servers, s, names, caller, command, value)
% COMMAND to server S to evaluate (none where ''), then VALUE (where given) for it to receive;
% an error that names the server where its connection has failed.
try
  if ~isempty(command)
    reval(command, conns(servers(s)));
  end
  if nargin > 6
    psend(value, conns(servers(s)));
  end
catch failure
  error([caller ':cluster'], '%s: server %s failed: %s', caller, names{s}, failure.message);
end
end

function value = receive(conns, servers, s, names, caller)
% What server S sent; an error that names the server where its connection has failed.
try
  value = precv(conns(servers(s)));
catch failure
  error([caller ':cluster'], '%s: server %s failed: %s', caller, names{s}, failure.message);
end
end

function ready = answered(conns, servers, waiting, since, allowed, started, names, caller)
% The servers among WAITING that have sent something, within half a second. An error where
% one has failed (its connection broke, or a command it ran raised an error), or has sent
% nothing for ALLOWED seconds (one for all, or one per server) since it was given its work (at
% SINCE, seconds after STARTED).
listed = find(waiting);
try
  ready = listed(select_sockets(conns(servers(listed)), 0.5));
catch failure
  % The message counts the servers listed here.
  position = str2double(regexp(failure.message, 'index (\d+)', 'tokens', 'once'));
  if isscalar(position) && position >= 1 && position <= numel(listed)
    error([caller ':cluster'], '%s: server %s failed: %s', caller, names{listed(position)}, ...
          failure.message);
  end
  error([caller ':cluster'], '%s: a server of the cluster (one of %s) failed: %s', caller, ...
        strjoin(names(listed), ', '), failure.message);
end
ready = reshape(ready, 1, []);
silent = toc(started) - since;
if isscalar(allowed)
  allowed = repmat(allowed, 1, numel(waiting));
end
late = setdiff(listed(silent(listed) > allowed(listed)), ready);
if ~isempty(late)
  error([caller ':cluster'], '%s: server %s has sent nothing for %.0f s: taken as lost', ...
        caller, names{late(1)}, silent(late(1)));
end
end

function command = run_command(run, jobs, key)
% What a server evaluates for the blocks RUN: their outputs, in order, sent back as one cell
% (PACKED_VALUE; or the message of the error a block raised), over JOBS local processes; with a
% KEY, the values they keep stay there (BLOCK_STORE).
if isequal(run, run(1):run(end))
  list = sprintf('%d:%d', run(1), run(end));
else
  list = ['[' sprintf('%d ', run) ']'];
end
if jobs > 1
  each = sprintf(['parcellfun (%d, kernels_block_, num2cell (%s), ''UniformOutput'', ', ...
                  'false, ''VerboseLevel'', 0)'], jobs, list);
else
  each = sprintf('cellfun (kernels_block_, num2cell (%s), ''UniformOutput'', false)', list);
end
keep = '';
if ~isempty(key)
  keep = sprintf('kernels_out_ = block_store (''keep'', ''%s'', %s, kernels_out_); ', key, list);
end
command = ['try; kernels_out_ = ' each '; ' keep 'kernels_out_ = packed_value (kernels_out_); ', ...
           'catch kernels_error_; kernels_out_ = kernels_error_.message; end_try_catch; ', ...
           'psend (kernels_out_, sockets(1)); clear kernels_out_ kernels_error_;'];
end

function close_unless_done(conns, state)
% The connections closed, unless the call that uses them has returned.
if ~state('done')
  try
    sclose(conns);
  catch
  end
end
end
