% examples/fashion_shifted_demo.m over all the servers of tests/cluster/run_cluster_test.sh,
% each on a core of its own with nlocaljobs 1, the client on the first of the cores given:
%   KERNELS_CLUSTER_RUN=$PWD/benchmarks/octave/shifted_demo_cluster.m \
%   KERNELS_CLUSTER_CPUS="0 1 2 3 4 5 6 7 8" KERNELS_CLUSTER_TIMEOUT=3600 \
%     tests/cluster/run_cluster_test.sh build 8
% KERNELS_SHIFTED_N shifts fewer of the training images (a quick run).
pkg ('local_list', getenv ('KERNELS_CLUSTER_PACKAGES'));
pkg load parallel;
hosts = strsplit (getenv ('KERNELS_CLUSTER_HOSTS'));
conns = pconnect (hosts, struct ('password_file', getenv ('KERNELS_CLUSTER_GOOD')));
network_set (conns, 'nlocaljobs', 1);
n = str2double (getenv ('KERNELS_SHIFTED_N'));
if (isnan (n))
  n = 60000;
endif
printf ('%d servers, one core each\n', numel (hosts));
results = fashion_shifted_demo ('cluster', conns, 'n', n);
sclose (conns);
