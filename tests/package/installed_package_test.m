% Checks of the installed Octave package, run after pkg load by scripts/test_package.sh (with
% the toolbox on the path, for kernel_catalog): the package has every kernel of kernels.list,
% each runs as its compiled MEX file, prints its own help text, and gives the result of the
% example in its help.

%!shared folder, kernels
%! folder = fileparts (which ('k_lowest'));
%! kernels = sort (regexprep ({dir(fullfile (folder, '*.mex')).name}, '\.mex$', ''));
%! assert (kernels, sort ({kernel_catalog('linux').name}));

%!test
%! % Each kernel: the MEX file is what runs, its help text lies beside it and help prints it.
%! for i = 1:numel (kernels)
%!   name = kernels{i};
%!   assert (which (name), fullfile (folder, [name '.mex']));
%!   assert (exist (fullfile (folder, [name '.m']), 'file') == 2);
%!   first = strtrim (strsplit (fileread (fullfile (folder, [name '.m'])), "\n"){1});
%!   assert (! isempty (strfind (help (name), first(2:end))));
%! endfor
%! assert (! isempty (strfind (help ('k_lowest'), 'K_LOWEST The k smallest values of every column')));

%!test
%! % A call of every kernel: the example of its help text.
%! X = [0 1 3; 0 0 4];
%! P = [1 1 2 1; 2 3 2 3];
%! T = [0.5 30 0.25 2];
%! [V, R] = k_lowest ([3 1; 3 2; 3 0], 2);
%! [Ls, Ws, Ss] = margin_loss_split ([-1, 0.25, 2, NaN]);
%! [Lw, Ww] = margin_loss_slopes ([-1, 0.25, 2, NaN]);
%! [Lp, Wp, Sp] = pair_margin_loss_slopes (X, P, T, [2 1 2 1], 3, 3);
%! calls = {
%!   'pair_sqnorms',            pair_sqnorms(X, [1 1 2; 2 3 2]),                      [1; 25; 0]
%!   'pair_sqnorms_capped',     pair_sqnorms_capped([ones(8, 1), zeros(8, 1)], [1 1; 2 2], [0 Inf]), [4; 8]
%!   'margin_loss',             margin_loss([-1; 0.25; 2; NaN]),                       1.78125
%!   'margin_loss_split',       {Ls, Ws, Ss},                                          {1.78125, [1; 0.75; 0; 0], [-1; -0.75; 0; 0]}
%!   'margin_loss_slopes',      {Lw, Ww},                                              {1.78125, [1; 0.75; 0; 0]}
%!   'pair_margin_loss',        pair_margin_loss(X, P, T),                             6.375
%!   'pair_margin_loss_slopes', {Lp, Wp(:, 1:2), Sp(:, 3)},                            {6.375, [0 0.5; 1 0; 0 1; 0 0], [-0.5; -1; -1; 0]}
%!   'triplet_rank1_sum',       triplet_rank1_sum([0 1 3; 0 0 0], [1; 2; 3], 1),       [8 0 0 0]
%!   'link_rank1_sum',          link_rank1_sum([1 4; 2 6], [1; 2], [0.5 10]),          [4.5 6 6 8]
%!   'link_scaled_sqnorms',     link_scaled_sqnorms([1 4; 2 6], [1 2], [2 1], [0.5 10]), [12.5; 250]
%!   'metric_triplet_update',   metric_triplet_update([1 0 0; 0 0 1], [1; 2; 3], eye(2), [0; 0], 1, 0, 1), [0 -1; -1 1]
%!   'k_lowest',                {V, R},                                                {[3 0; 3 1], [2 3; 1 1]}
%!   'overshoot_columnwise',    overshoot_columnwise([1 10; 2 20], [2.5 25; 1 10], [1 2 1]), [3.5 35]
%!   'overshoot_anchorwise',    overshoot_anchorwise([1 10; 2 20], [2 5; 4 1], [1 2]),  [7 0]
%!   'bin_totals',              bin_totals([1; 2; 3; 4], [2; 1; 2; 3], 4),             [2; 4; 4; 0]
%! };
%! assert (sort (calls(:, 1))', kernels);
%! for i = 1:rows (calls)
%!   assert (calls{i, 2}, calls{i, 3});
%! endfor

%!test
%! % DESCRIPTION as pkg read it: the license, no doubled blank where pkg joins lines; COPYING.
%! entry = pkg ('list', 'metric_kernels'){1};
%! assert (entry.license, 'BSD-3-Clause (see COPYING)');
%! for field = {'description', 'systemrequirements', 'author', 'title'}
%!   assert (isempty (strfind (entry.(field{1}), '  ')), field{1});
%! endfor
%! copying = fileread (fullfile (entry.dir, 'packinfo', 'COPYING'));
%! head = "BSD 3-Clause License\n\nCopyright (c) 2026, the metric_kernels authors\n";
%! assert (strncmp (copying, head, numel (head)));
