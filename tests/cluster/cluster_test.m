% The learner over a cluster of servers of the parallel package (run_cluster_test.sh makes the
% hosts, starts the servers and runs this in the client's namespace): a client with the wrong
% password is refused; learn_metric (its searches, in many blocks, and its validation) and
% knn_accuracy (one map, one per class, leave-one-out) give over the servers the very bits of
% one process, and so does a learning with a server whose BLAS rounds otherwise (it makes mapped
% points of its own, which the client must replace); a value that is no connection set is
% refused; a server killed during a run, or
% one that stops answering, gives learn_metric:cluster, with no result, and the connections
% are closed after it.
% The environment names the servers (KERNELS_CLUSTER_HOSTS, their addresses), the client's
% password files (KERNELS_CLUSTER_GOOD, KERNELS_CLUSTER_WRONG), the namespaces of the two
% servers that fail (KERNELS_CLUSTER_VICTIMS) and the list of the parallel package with TLS
% (KERNELS_CLUSTER_PACKAGES).
1;

function checked(what)
  printf ('ok: %s\n', what);
endfunction

function failure = failing(run)
  % The error RUN raises (it must raise one).
  failure = [];
  try
    unused = run ();
  catch failure
  end_try_catch
  if (isempty (failure))
    error ('cluster_test: no error raised');
  endif
endfunction

function started = fail_server_when_busy(ns, signal)
  % SIGNAL to every process of the namespace NS, from the background, as soon as its processes
  % have used 0.2 s of processor time more than now (a run is under way there); within 20 s.
  ticks = ['cat $(for p in $(ip netns pids %s); do echo /proc/$p/stat; done) 2>/dev/null | ', ...
           'awk ''{t += $14 + $15} END {print t + 0}'''];
  ticks = sprintf (ticks, ns);
  command = sprintf (['(base=$(%s); for i in $(seq 400); do now=$(%s); ', ...
                      'if [ "$now" -ge $((base + 20)) ]; then kill -%s $(ip netns pids %s); ', ...
                      'exit; fi; sleep 0.05; done) >/dev/null 2>&1 &'], ticks, ticks, signal, ns);
  started = system (command) == 0;
endfunction

function seconds = processor_time(ns)
  % The processor time used so far by the processes of the namespace NS, in seconds.
  command = ['cat $(for p in $(ip netns pids %s); do echo /proc/$p/stat; done) 2>/dev/null ', ...
             '| awk ''{t += $14 + $15} END {print t + 0}'''];
  [~, text] = system (sprintf (command, ns));
  seconds = str2double (text) / 100;
endfunction

pkg ('local_list', getenv ('KERNELS_CLUSTER_PACKAGES'));
pkg load parallel;
hosts = strsplit (getenv ('KERNELS_CLUSTER_HOSTS'));
victims = strsplit (getenv ('KERNELS_CLUSTER_VICTIMS'));
good = struct ('password_file', getenv ('KERNELS_CLUSTER_GOOD'));
wrong = struct ('password_file', getenv ('KERNELS_CLUSTER_WRONG'));

% The wrong password: refused, with an error (the script's timeout bounds the wait).
failure = failing (@() pconnect (hosts, wrong));
assert (! isempty (failure.message));
checked (sprintf ('a client with the wrong password is refused (%s)', strtrim (failure.message)));

conns = pconnect (hosts, good);
% One process per block on every server but the first, which runs two (through parcellfun).
network_set (conns(3:end), 'nlocaljobs', 1);
network_set (conns(2), 'nlocaljobs', 2);

% The searches in many blocks: block_pairs 300 is far below the wine's ~10,000 differently
% labelled pairs.
[X, y] = load_dataset ('wine_data');
learn = stratified_split (y, 2 / 3, 4);
Xl = X(:, learn);  yl = y(learn);
Xh = X(:, ! learn);  yh = y(! learn);
options = struct ('passes', 6, 'tolerance', 0, 'block_pairs', 300, 'validation', 40);
[M, info] = learn_metric (Xl, yl, options);
options.cluster = conns;
before = cellfun (@processor_time, hosts);
[M_c, info_c] = learn_metric (Xl, yl, options);
% Every server took part (the learning in one process takes about a second).
used = cellfun (@processor_time, hosts) - before;
assert (all (used > 0.1), 'processor time of the servers: %s s', mat2str (used, 3));
assert (isequal (M_c, M));
assert (isequal (info_c.map, info.map) && isequal (info_c.targets, info.targets));
assert (isequal ([info_c.history.loss], [info.history.loss]));
assert (isequal ([info_c.history.validation], [info.history.validation]));
assert (isequal (info_c.candidates, info.candidates) && info.candidates > 0);
assert (isequal (fieldnames (info_c.kernel_seconds), fieldnames (info.kernel_seconds)));
assert (info_c.kernel_seconds.pair_sqnorms_capped.calls > 20);
assert (isequal (info_c.kernel_seconds.pair_sqnorms_capped.calls, ...
                 info.kernel_seconds.pair_sqnorms_capped.calls));
checked (sprintf (['learn_metric over %d servers: the bits of one process (%d impostor-search ', ...
                   'blocks in all)'], numel (hosts), info.kernel_seconds.pair_sqnorms_capped.calls));

maps = class_metrics (Xl, yl, 0.1, 0.3);
cases = {'one map', info.map, Xh, yh, {};
         'one map per class', maps, Xh, yh, {};
         'leave-one-out', info.map, [], [], {'leave_out', 1:2:numel(yl)}};
for c = 1:rows (cases)
  [map, Xt, yt, extra] = cases{c, 2:end};
  local = struct ('block_pairs', 300, extra{:});
  remote = setfield (local, 'cluster', conns);
  [accuracy, predicted] = knn_accuracy (map, Xl, yl, Xt, yt, 3, local);
  [accuracy_c, predicted_c] = knn_accuracy (map, Xl, yl, Xt, yt, 3, remote);
  assert (isequal (predicted_c, predicted) && isequal (accuracy_c, accuracy));
  checked (sprintf ('knn_accuracy over the servers, %s: the bits of one process', cases{c, 1}));
endfor

% The first server's BLAS rounds otherwise than this process's (run_cluster_test.sh), as on a
% cluster of mixed machines: the mapped points it makes itself from the points it holds differ
% from this process's in some bits, and it must be sent this process's instead.
A = randn (50);
P = randn (50, 400);
reval ('psend (precv (sockets(1)) * precv (sockets(1)), sockets(1));', conns(2));
psend (A, conns(2));
psend (P, conns(2));
rounds_otherwise = ! isequal (precv (conns(2)), A * P);
Xa = randn (50, 300);
ya = mod (0:299, 3);
wide = struct ('passes', 3, 'tolerance', 0, 'block_pairs', 300, 'validation', 40);
[M, info] = learn_metric (Xa, ya, wide);
[M_c, info_c] = learn_metric (Xa, ya, setfield (wide, 'cluster', conns));
assert (isequal (M_c, M) && isequal ([info_c.history.loss], [info.history.loss]));
if (rounds_otherwise)
  checked ('learn_metric with a server whose BLAS rounds otherwise: the bits of one process');
else
  checked (['learn_metric over the servers in 50 dimensions: the bits of one process (the ', ...
            'first server''s BLAS rounds as this process''s here)']);
endif

for value = {3, 'host1', {'host1', 'host2'}, struct('hosts', 1)}
  failure = failing (@() learn_metric (Xl, yl, 'cluster', value{1}, 'block_pairs', 300));
  assert (failure.identifier, 'learn_metric:cluster');
  assert (! isempty (strfind (failure.message, 'pconnect')));
  failure = failing (@() knn_accuracy (eye (13), Xl, yl, Xh, yh, 3, 'cluster', value{1}, ...
                                      'block_pairs', 300));
  assert (failure.identifier, 'knn_accuracy:cluster');
endfor
checked ('a value that is no connection set is refused, saying what to pass');

% A run long enough to be under way when a server is killed: many blocks of random points.
Xr = randn (20, 1500);
yr = mod (0:1499, 3);
long = struct ('passes', 40, 'tolerance', 0, 'block_pairs', 300, 'cluster', conns);
assert (fail_server_when_busy (victims{1}, 'KILL'));
failure = failing (@() learn_metric (Xr, yr, long));
assert (failure.identifier, 'learn_metric:cluster');
assert (! isempty (strfind (failure.message, 'failed')));
assert (! isempty (strfind (failure.message, 'closed')));
checked (sprintf ('a server killed during a run: %s', failure.message));
% The connections are closed now: said so at once.
failure = failing (@() learn_metric (Xl, yl, options));
assert (failure.identifier, 'learn_metric:cluster');
assert (! isempty (strfind (failure.message, 'closed')));
checked ('the connections closed after it are refused, saying so');

% A server that stops answering (stopped, its connection open), during a classification in
% many blocks (one test point each): taken as lost once it has been silent for its patience
% (10 s and four times what its run should take).
conns = pconnect (hosts(1:end - 1), good);
network_set (conns, 'nlocaljobs', 1);
% First a learning so small that its searches run on the client: what it leaves the servers
% to do at its end must not fail the next call (the servers' sessions are new).
learn_metric (Xl(:, 1:2:end), yl(1:2:end), 'passes', 1, 'cluster', conns);
assert (fail_server_when_busy (victims{2}, 'STOP'));
failure = failing (@() knn_accuracy (eye (20), Xr, yr, randn (20, 4000), [], 3, ...
                                     'block_pairs', 300, 'cluster', conns));
assert (failure.identifier, 'knn_accuracy:cluster');
assert (! isempty (strfind (failure.message, 'has sent nothing')));
checked (sprintf ('a server that stops answering: %s', failure.message));

printf ('cluster test: all checks passed\n');
