% Ctrl-C during a long call, in octave-cli: for every kernel whose one call can run long, a call
% that would take well over 20 s on a current machine gets SIGINT from a background shell after
% `delay` seconds. The call must end with "<kernel>:interrupted" within a second of the signal,
% the statements after it must run, and the kernel's valid call (valid_calls) must then give
% what it gave before. Run as a script: octave-cli interrupt_sigint.m, with the kernels and
% valid_calls on the path; prints one line a kernel and exits with 1 on any failure.
%
% The kernels whose work is one pass over their values (margin_loss, margin_loss_split,
% margin_loss_slopes, bin_totals) finish any input that fits in memory in well under that
% time; the gateway tests interrupt them, as every kernel, at every chunk through the test host.

delay = 0.5;
failures = 0;

% Each row: kernel, outputs, and the inputs of the long call.
pairs = @(K, N) randi (N, 2, K);
long_calls = {
  'pair_sqnorms', 1, @() {rand(12000, 200), pairs(1e7, 200)}
  'pair_sqnorms_capped', 1, @() {rand(12000, 200), pairs(1e7, 200), inf(1e7, 1)}
  'pair_margin_loss', 1, @() {rand(12000, 200), pairs(1e7, 200), 1e300 * ones(1e7, 1)}
  'pair_margin_loss_slopes', 3, @() {rand(12000, 200), pairs(1e7, 200), 1e300 * ones(1e7, 1), ...
                                     ones(1e7, 1), 1, 1}
  'triplet_rank1_sum', 1, @() {rand(300, 1000), randi(1000, 3, 1e7), rand(1e7, 1)}
  'link_rank1_sum', 1, @() {rand(300, 1000), pairs(2e7, 1000), rand(1000, 1)}
  'link_scaled_sqnorms', 1, @() {rand(12000, 200), randi(200, 1e7, 1), randi(200, 1e7, 1), ...
                                 rand(200, 1)}
  % Every step visits triplet 1 (x_1 beyond x_2 from x_3), which always violates its margin.
  'metric_triplet_update', 1, @() {[zeros(500, 1), ones(500, 1), zeros(500, 1)], ...
                                   repmat([1; 2; 3], 1, 5e5), eye(500), zeros(500, 1), ...
                                   ones(5e5, 1), 1, 100}
  % One column in descending order: every value enters and moves every slot filled before it.
  'k_lowest', 2, @() {(1e6:-1:1)', 1e6}
  'overshoot_columnwise', 1, @() {rand(20, 64), rand(1e5, 64), randi(20, 3e4, 1)}
  'overshoot_anchorwise', 1, @() {rand(20, 1e5), rand(1e5, 100), randi(20, 100, 1)}
};

calls = valid_calls ();
for i = 1:rows (long_calls)
  [name, nout, make] = long_calls{i, :};
  valid = calls(strcmp ({calls.name}, name));
  before = cell (1, valid.created);
  [before{:}] = feval (name, valid.inputs{:});
  args = make ();

  % The shell notes the time once it has sent the signal.
  stamp = [tempname() '.signalled'];
  system (sprintf ('(sleep %g; t=$(date +%%s.%%N); kill -INT %d; echo $t > %s.tmp; mv %s.tmp %s) &', ...
                   delay, getpid (), stamp, stamp, stamp));
  started = time ();
  identifier = '';
  try
    out = cell (1, nout);
    [out{:}] = feval (name, args{:});
  catch err
    identifier = err.identifier;
  end
  returned = time ();
  clear out args;
  waited = 0;
  while (! exist (stamp, 'file') && waited < 100)
    pause (0.01);
    waited += 1;
  end
  signalled = NaN;
  if (exist (stamp, 'file'))
    signalled = str2double (fileread (stamp));
    delete (stamp);
  end

  after = cell (1, valid.created);
  [after{:}] = feval (name, valid.inputs{:});
  ok = strcmp (identifier, [name ':interrupted']) && returned - signalled < 1 ...
       && isequal (after, before);
  printf ('%-24s %-40s returned %.3f s after the signal (%.3f s after the call)  %s\n', name, ...
          identifier, returned - signalled, returned - started, {'FAILED', 'ok'}{ok + 1});
  failures += ! ok;
end

printf ('%d passed, %d failed\n', rows (long_calls) - failures, failures);
if (failures > 0)
  exit (1);
end
