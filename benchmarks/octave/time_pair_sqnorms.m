% Times pair_sqnorms beside the plain Octave way of computing the same pair distances.
% Run from the project folder after building:
%   octave-cli --no-history --eval "addpath(fullfile(pwd, 'build', 'octave')); run('benchmarks/octave/time_pair_sqnorms.m')"

rand('seed', 1);
for M = [4 64 784]
  X = randn(M, 2000);
  P = randi(2000, 2, 200000);
  tic;
  for repeat = 1:5
    D = pair_sqnorms(X, P);
  end
  kernel = toc / 5;
  tic;
  for repeat = 1:5
    plain = sum((X(:, P(1, :)) - X(:, P(2, :))).^2, 1)';
  end
  octave_way = toc / 5;
  fprintf('M = %3d, %d pairs: pair_sqnorms %8.4f s, plain Octave %8.4f s (%.1fx), largest relative difference %.1e\n', ...
          M, size(P, 2), kernel, octave_way, octave_way / kernel, max(abs(D - plain) ./ max(plain, realmin)));
end
