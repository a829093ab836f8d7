function kernel_total = kernel_report(times, seconds, passes, search_seconds)
%KERNEL_REPORT Print where the time of a learning went, kernel by kernel.
%   KERNEL_TOTAL = KERNEL_REPORT(TIMES, SECONDS, PASSES) prints the time and
%   calls of each kernel of TIMES (the kernel_seconds of LEARN_METRIC's
%   info) against SECONDS, the time of the whole learning of PASSES passes,
%   the largest first, then all kernels together and the Octave or MATLAB
%   code around them, and returns the kernels' total. KERNEL_REPORT(..., S)
%   also gives S, the wall time of the searches (INFO.search_seconds):
%   with workers or servers the kernels' seconds are summed over them and
%   may exceed the learning's, so the code around them is not reported.
%
%   See also LEARN_METRIC, DIGITS_DEMO, FASHION_DEMO.

names = fieldnames(times);
kernel_total = 0;
for i = 1:numel(names)
  kernel_total = kernel_total + times.(names{i}).seconds;
end
[~, order] = sort(cellfun(@(name) times.(name).seconds, names), 'descend');
fprintf('\nWhere the %.2f s of learning (%d passes) went:\n', seconds, passes);
fprintf('  %-26s %8s %7s %7s\n', 'kernel', 'seconds', 'share', 'calls');
for i = order'
  entry = times.(names{i});
  fprintf('  %-26s %8.3f %6.1f%% %7d\n', names{i}, entry.seconds, ...
          100 * entry.seconds / seconds, entry.calls);
end
fprintf('  %-26s %8.3f %6.1f%%\n', 'all kernels', kernel_total, 100 * kernel_total / seconds);
if nargin < 4
  fprintf('  %-26s %8.3f %6.1f%%\n', 'code around them', seconds - kernel_total, ...
          100 * (seconds - kernel_total) / seconds);
else
  fprintf('  %-26s %8.3f %6.1f%%   (wall time; the kernels above summed over every process)\n', ...
          'the searches', search_seconds, 100 * search_seconds / seconds);
end
end
