% Checks of the installed Octave package, run after pkg load by scripts/test_package.sh (with
% the toolbox on the path, for kernel_catalog, and the valid calls written from
% test_host/valid_calls.cpp): the package has every kernel of kernels.list, each runs as its
% compiled MEX file, prints its own help text, and makes its valid call.

%!shared folder, kernels
%! folder = fileparts (which (kernel_catalog ('linux')(1).name));
%! kernels = sort (regexprep ({dir(fullfile (folder, '*.mex')).name}, '\.mex$', ''));
%! assert (kernels, sort ({kernel_catalog('linux').name}));

%!test
%! % Each kernel: the MEX file is what runs, its help text lies beside it and help prints it.
%! for i = 1:numel (kernels)
%!   name = kernels{i};
%!   assert (which (name), fullfile (folder, [name '.mex']));
%!   assert (exist (fullfile (folder, [name '.m']), 'file') == 2);
%!   first = strtrim (strsplit (fileread (fullfile (folder, [name '.m'])), "\n"){1});
%!   assert (strncmp (first, ['%' upper(name) ' '], numel (name) + 2), name);
%!   assert (! isempty (strfind (help (name), first(2:end))), name);
%! endfor

%!test
%! % A call of every kernel: its valid call (valid_calls, written from test_host/valid_calls.cpp)
%! % succeeds and creates real double outputs of the sizes the table gives. The results of the
%! % help texts' examples are checked by each kernel's own tests (tests/octave), run here too.
%! calls = valid_calls ();
%! assert (sort ({calls.name}), kernels);
%! for i = 1:numel (calls)
%!   name = calls(i).name;
%!   out = cell (1, calls(i).max_outputs);
%!   [out{:}] = feval (name, calls(i).inputs{:});
%!   for o = 1:calls(i).created
%!     assert (isa (out{o}, 'double') && isreal (out{o}) && ! issparse (out{o}), name);
%!     assert (isequal (size (out{o}), calls(i).sizes(o, :)), '%s: output %d is %s', name, o, ...
%!             mat2str (size (out{o})));
%!   endfor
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
