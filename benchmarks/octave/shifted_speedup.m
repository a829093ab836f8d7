% The learner's searches on the 540,000 shifted Fashion-MNIST images (examples/shifted_fashion.m,
% 50 principal components) over the servers of tests/cluster/run_cluster_test.sh, one core each
% (nlocaljobs 1): the start (with its target-neighbour search) and the first impostor search of
% learn_metric (P, y, 'standardise', false, 'within', 1, 'per_class', false, 'validation', 0,
% 'passes', 1), with all of the test's servers (KERNELS_SHIFTED_SERVERS of them, when set:
% fewer), the client on one core of its own:
%   KERNELS_CLUSTER_RUN=$PWD/benchmarks/octave/shifted_speedup.m \
%   KERNELS_CLUSTER_CPUS="0 1 2 3 4 5 6 7 8" KERNELS_CLUSTER_TIMEOUT=7200 \
%     tests/cluster/run_cluster_test.sh build 8
% It prints the times from the learner's own lines, the kernels' seconds summed over the
% blocks, the peak memory of the client and of each server, and a table row.
1;

function kib = peak_memory(conns)
  % The peak resident memory (VmHWM, KiB) of this process, then of each server's session.
  [~, text] = system (sprintf ('grep VmHWM /proc/%d/status', getpid ()));
  kib = sscanf (text, 'VmHWM: %d');
  info = network_get_info (conns);
  for s = find (! [info.local_machine])
    reval ("[~, t_] = system (sprintf ('grep VmHWM /proc/%d/status', getpid ())); psend (t_, sockets(1)); clear t_;", conns(s));
    kib(end + 1) = sscanf (precv (conns(s)), 'VmHWM: %d');
  endfor
endfunction

pkg ('local_list', getenv ('KERNELS_CLUSTER_PACKAGES'));
pkg load parallel;
hosts = strsplit (getenv ('KERNELS_CLUSTER_HOSTS'));
servers = str2double (getenv ('KERNELS_SHIFTED_SERVERS'));
if (isnan (servers))
  servers = numel (hosts);
endif
good = struct ('password_file', getenv ('KERNELS_CLUSTER_GOOD'));
started = tic;
[P, y] = shifted_fashion (50);
printf ('540,000 images ready in %.1f s\n', toc (started));
conns = pconnect (hosts(1:servers), good);
network_set (conns, 'nlocaljobs', 1);
options = struct ('standardise', false, 'within', 1, 'per_class', false, 'validation', 0, ...
                  'passes', 1, 'verbose', true, 'cluster', conns);
started = tic;
text = evalc ('[M, info] = learn_metric (P, y, options);');
seconds = toc (started);
printf ('%s', text);
start = str2double (regexp (text, 'start: [^\n]*?([0-9.]+) s\n', 'tokens', 'once'));
search = str2double (regexp (text, 'impostor search: [0-9]+ candidate pairs, ([0-9.]+) s', ...
                             'tokens', 'once'));
clock = info.kernel_seconds;
kernels = sum (cellfun (@(name) clock.(name).seconds, fieldnames (clock)));
memory = peak_memory (conns) / 2^20;
sclose (conns);
printf ('| %d | %.1f s | %.1f s | %.1f s | %.1f s | %.2f GiB | %s GiB |\n', servers, start, ...
        search, seconds, kernels, memory(1), strjoin (arrayfun (@(m) sprintf ('%.2f', m), ...
        memory(2:end), 'UniformOutput', false), ', '));
