% The learner's searches on Fashion-MNIST over 1, 2 and 4 servers of the parallel package, and
% over 1, 2 and 4 local processes (the workers option), each with the metric of one process
% checked to the last bit. Run as the client of tests/cluster/run_cluster_test.sh, whose hosts
% it uses (at least 4 servers, one core each):
%   KERNELS_CLUSTER_RUN=$PWD/benchmarks/octave/cluster_speedup.m \
%   KERNELS_CLUSTER_CPUS="1-4 5 6 7 8" KERNELS_CLUSTER_TIMEOUT=3000 \
%     tests/cluster/run_cluster_test.sh build 4
% Each run is a learning in an Octave process of its own, started from this one (which learns
% nothing): parcellfun keeps the processes of its first call for the session, as many as the
% cores it had then, so a 4-worker run after a 2-worker one in the same process ran on 2. The
% client's first cores (here 1-4) hold the local runs: one process on the first of them, W
% workers on W of them; the cluster's runs have the client on its first core (no core is
% pinned where KERNELS_CLUSTER_CPUS is not set). The learning: a random KERNELS_BENCH_N of the
% training images (default 10000; rng seed 1), their 50 leading principal components (as
% examples/fashion_demo.m), 2 passes from the within-class start, verbose; for each run it
% prints the time of the start (the target-neighbour search among it), of each impostor search
% (from the learner's own lines), the whole learning, and the kernels' seconds summed over the
% blocks (info.kernel_seconds). It fails where a run's metric differs from one process's.
1;

function cores = core_list(text)
  % The cores of a taskset list such as '1-4' or '1,3'.
  cores = [];
  for part = strsplit (text, ',')
    ends = str2double (strsplit (part{1}, '-'));
    cores = [cores, ends(1):ends(end)];
  endfor
endfunction

function pin(cores)
  % This process and its threads, and so the processes it starts, on CORES (none: as it is).
  if (isempty (cores))
    return;
  endif
  list = strjoin (arrayfun (@num2str, cores, 'UniformOutput', false), ',');
  [status, text] = system (sprintf ('taskset -a -c -p %s %d', list, getpid ()));
  if (status != 0)
    error ('cluster_speedup: taskset: %s', text);
  endif
endfunction

function row = timed(label, P, y, options)
  % One learning, its times and its metric.
  started = tic;
  text = evalc ('[M, info] = learn_metric (P, y, options);');
  seconds = toc (started);
  start = str2double (regexp (text, 'start: [^\n]*?([0-9.]+) s\n', 'tokens', 'once'));
  searches = regexp (text, 'impostor search: [0-9]+ candidate pairs, ([0-9.]+) s', 'tokens');
  searches = str2double ([searches{:}]);
  clock = info.kernel_seconds;
  kernels = sum (cellfun (@(name) clock.(name).seconds, fieldnames (clock)));
  row = struct ('label', label, 'M', M, 'start', start, 'searches', searches, ...
                'seconds', seconds, 'kernels', kernels);
  printf ('%-12s start %7.2f s   impostor searches %s s   learning %7.2f s   kernels %7.2f s\n', ...
          label, start, mat2str (searches, 4), seconds, kernels);
  fflush (stdout);
endfunction

pkg ('local_list', getenv ('KERNELS_CLUSTER_PACKAGES'));
pkg load parallel;
hosts = strsplit (getenv ('KERNELS_CLUSTER_HOSTS'));
good = struct ('password_file', getenv ('KERNELS_CLUSTER_GOOD'));
cpus = strsplit (getenv ('KERNELS_CLUSTER_CPUS'));
local_cores = [];
if (! isempty (cpus{1}))
  local_cores = core_list (cpus{1});
endif
first_core = local_cores(1:min (1, end));
n = str2double (getenv ('KERNELS_BENCH_N'));
if (isnan (n))
  n = 10000;
endif
runs = {'process 1', 'workers 2', 'workers 4', 'servers 1', 'servers 2', 'servers 4'};
run = getenv ('KERNELS_SPEEDUP_RUN');

if (! isempty (run))
  % One run, here; its row to the file the first process named.
  [X, y] = load_fashion_mnist ('');
  rng (1);
  chosen = sort (randperm (columns (X), n));
  X = X(:, chosen);
  y = y(chosen)(:)';
  center = mean (X, 2);
  [V, E] = eig (((X - center) * (X - center)') / columns (X));
  [~, order] = sort (diag (E), 'descend');
  P = V(:, order(1:50))' * (X - center);
  clear X V E;
  base = struct ('within', 1, 'standardise', false, 'passes', 2, 'verbose', true);
  kind = strtok (run);
  count = str2double (run(numel (kind) + 2:end));
  switch (kind)
    case 'process'
      pin (first_core);
      row = timed ('1 process', P, y, base);
    case 'workers'
      pin (local_cores(1:min (count, end)));
      row = timed (sprintf ('%d workers', count), P, y, setfield (base, 'workers', count));
    case 'servers'
      pin (first_core);
      conns = pconnect (hosts(1:count), good);
      network_set (conns, 'nlocaljobs', 1);
      row = timed (sprintf ('%d servers', count), P, y, setfield (base, 'cluster', conns));
      sclose (conns);
  endswitch
  save ('-binary', getenv ('KERNELS_SPEEDUP_ROW'), 'row');
else
  printf ('Fashion-MNIST: %d training images, 50 principal components\n', n);
  fflush (stdout);
  pin (first_core);
  octave = getenv ('KERNELS_OCTAVE_CLI');
  if (isempty (octave))
    octave = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
  endif
  folders = sprintf ('''%s'', ', fileparts (which ('learn_metric')), ...
                     fileparts (which ('load_fashion_mnist')));
  script = [mfilename('fullpath') '.m'];
  rows = {};
  for r = 1:numel (runs)
    file = [tempname() '.bin'];
    command = sprintf (['KERNELS_SPEEDUP_RUN=''%s'' KERNELS_SPEEDUP_ROW=''%s'' ''%s'' ', ...
                        '--no-gui --no-init-file --no-history --quiet --eval ', ...
                        '"addpath (%s); source (''%s'')"'], runs{r}, file, octave, ...
                       folders(1:end - 2), script);
    if (system (command) != 0 || ! exist (file, 'file'))
      error ('cluster_speedup: the run ''%s'' failed', runs{r});
    endif
    rows{end + 1} = load (file).row;
    delete (file);
  endfor
  reference = rows{1}.M;
  printf ('\n| run | start | impostor searches | learning | kernels | same bits |\n');
  printf ('|---|---|---|---|---|---|\n');
  for r = 1:numel (rows)
    printf ('| %s | %.2f s | %s s | %.2f s | %.2f s | %s |\n', rows{r}.label, rows{r}.start, ...
            strjoin (arrayfun (@(t) sprintf ('%.2f', t), rows{r}.searches, ...
                               'UniformOutput', false), ', '), ...
            rows{r}.seconds, rows{r}.kernels, mat2str (isequal (rows{r}.M, reference)));
  endfor
  for r = 2:numel (rows)
    if (! isequal (rows{r}.M, reference))
      error ('cluster_speedup: the metric of %s differs from that of one process', rows{r}.label);
    endif
  endfor
endif
