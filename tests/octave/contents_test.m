% Contents.m beside the compiled kernels: it lists every kernel of that folder once, and every
% kernel of kernels.list (kernel_catalog), then the learner's public functions, each with the
% first line of its help text, and help <folder> prints it.

%!shared folder, kernels, learner, text
%! folder = fileparts (which (kernel_catalog ()(1).name));
%! kernels = sort (regexprep ({dir(fullfile (folder, '*.mex')).name}, '\.mex$', ''));
%! learner = fileparts (which ('learn_metric'));
%! text = fileread (fullfile (folder, 'Contents.m'));

%!test
%! entries = regexp (text, '(?m)^%   (\w+) +- (.*?)$', 'tokens');
%! names = cellfun (@(e) e{1}, entries, 'UniformOutput', false);
%! public = regexprep ({dir(fullfile (learner, '*.m')).name}, '\.m$', '');
%! public = public(! ismember (public, [kernels, {'Contents'}]));
%! assert (sort (names(! ismember (names, public))), kernels);
%! assert (sort (names(! ismember (names, public))), sort ({kernel_catalog().name}));
%! assert (sort (names(ismember (names, public))), sort (public));
%! for i = 1:numel (entries)
%!   [name, summary] = entries{i}{:};
%!   lines = strsplit (fileread (which ([name '.m'])), "\n");
%!   first = strtrim (lines{find (strncmp (lines, '%', 1), 1)});
%!   assert (first, ['%' upper(name) ' ' summary]);
%! endfor

%!test
%! % lookfor finds the learner by either spelling, and not its private helpers.
%! for word = {'neighbor', 'neighbour'}
%!   found = evalc (sprintf ('lookfor %s', word{1}));
%!   assert (! isempty (strfind (found, 'learn_metric')), word{1});
%!   assert (! isempty (strfind (found, 'knn_predict')), word{1});
%!   assert (isempty (strfind (found, 'nearest_block')), word{1});
%! endfor

%!test
%! % help <folder> prints every line of the list as Contents.m writes it.
%! listing = evalc ('help (folder)');
%! lines = regexp (text, '(?m)^%   (\w+ +- .*?)$', 'tokens');
%! for i = 1:numel (lines)
%!   assert (! isempty (strfind (listing, lines{i}{1})), '%s', lines{i}{1});
%! endfor
