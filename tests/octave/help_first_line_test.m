% The first line of every kernel's and learner function's help text (its H1 line) is what
% lookfor prints: one short line, and the whole of the first sentence Octave takes from the text
% (a period followed by a capital letter or a blank line ends it), so that lookfor does not run
% on into the next paragraph.

%!test
%! folder = fileparts (which (kernel_catalog ('linux')(1).name));
%! kernels = regexprep ({dir(fullfile (folder, '*.mex')).name}, '\.mex$', '');
%! assert (numel (kernels) > 0);
%! % The learner's public functions too, whose H1 line follows the function line.
%! learner = {'learn_metric', 'knn_accuracy', 'knn_predict', 'class_metrics', 'learner_options'};
%! for name = [kernels, learner]
%!   name = name{1};
%!   lines = strsplit (fileread (which ([name '.m'])), "\n");
%!   first = lines{find (strncmp (lines, '%', 1), 1)};
%!   assert (numel (first) <= 80, '%s: H1 line of %d characters', name, numel (first));
%!   assert (regexp (first, ['^%' upper(name) ' [A-Z].*\.$'], 'once'), 1, name);
%!   assert (get_first_help_sentence (name, 1024), first(2:end), name);
%! endfor
