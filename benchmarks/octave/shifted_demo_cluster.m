% examples/fashion_shifted_demo.m over the servers of tests/cluster/run_cluster_test.sh, each on
% a core of its own with nlocaljobs 1, the client on the first of the cores given, once for
% each number of servers in KERNELS_SHIFTED_SERVERS (default: all of them; the learning on the
% originals alone only in the run with the most):
%   KERNELS_SHIFTED_SERVERS="1 2 4 8" \
%   KERNELS_CLUSTER_RUN=$PWD/benchmarks/octave/shifted_demo_cluster.m \
%   KERNELS_CLUSTER_CPUS="0 1 2 3 4 5 6 7 8" KERNELS_CLUSTER_TIMEOUT=7200 \
%     tests/cluster/run_cluster_test.sh build 8
% KERNELS_SHIFTED_N shifts fewer of the training images (a quick run). It ends with a table
% of the runs: accuracy, the times of the learning on all images (and of its searches) and of
% the test, the peak memory of the client and of the servers, and the learning's speed-up over
% the first run.
pkg ('local_list', getenv ('KERNELS_CLUSTER_PACKAGES'));
pkg load parallel;
hosts = strsplit (getenv ('KERNELS_CLUSTER_HOSTS'));
counts = str2num (getenv ('KERNELS_SHIFTED_SERVERS'));
if (isempty (counts))
  counts = numel (hosts);
endif
n = str2double (getenv ('KERNELS_SHIFTED_N'));
if (isnan (n))
  n = 60000;
endif
rows = {};
for servers = counts
  conns = pconnect (hosts(1:servers), struct ('password_file', getenv ('KERNELS_CLUSTER_GOOD')));
  network_set (conns, 'nlocaljobs', 1);
  printf ('\n%d servers, one core each\n', servers);
  r = fashion_shifted_demo ('cluster', conns, 'n', n, 'originals', servers == max (counts));
  sclose (conns);
  rows{end + 1} = {servers, r};
endfor
first = rows{1}{2}.stages.learning;
printf (['\n| servers | learned | learning | its searches | test | total | memory: client | ', ...
         'each server, at most | all | speed-up of the learning over the first run |\n']);
printf ('|---|---|---|---|---|---|---|---|---|---|\n');
for i = 1:numel (rows)
  [servers, r] = rows{i}{:};
  printf (['| %d | %.2f%% | %.1f s | %.1f s | %.1f s | %.1f s | %.2f GiB | %.2f GiB | ', ...
           '%.2f GiB | %.2f |\n'], servers, 100 * r.accuracy.learned, r.stages.learning, ...
          r.info.search_seconds, r.stages.test, r.stages.total, r.memory(1), ...
          max (r.memory(2:end)), sum (r.memory), first / r.stages.learning);
endfor
