% Contents.m beside the compiled kernels: it lists every kernel of that folder once, and every
% kernel of kernels.list (kernel_catalog), each with the first line of its help text, and
% help <folder> prints it.

%!shared folder, kernels, text
%! folder = fileparts (which (kernel_catalog ()(1).name));
%! kernels = sort (regexprep ({dir(fullfile (folder, '*.mex')).name}, '\.mex$', ''));
%! text = fileread (fullfile (folder, 'Contents.m'));

%!test
%! entries = regexp (text, '(?m)^%   (\w+) +- (.*?)$', 'tokens');
%! names = cellfun (@(e) e{1}, entries, 'UniformOutput', false);
%! assert (sort (names), kernels);
%! assert (sort (names), sort ({kernel_catalog().name}));
%! for i = 1:numel (entries)
%!   [name, summary] = entries{i}{:};
%!   first = strtrim (strsplit (fileread (fullfile (folder, [name '.m'])), "\n"){1});
%!   assert (first, ['%' upper(name) ' ' summary]);
%! endfor

%!test
%! % help <folder> prints every line of the list as Contents.m writes it.
%! listing = evalc ('help (folder)');
%! lines = regexp (text, '(?m)^%   (\w+ +- .*?)$', 'tokens');
%! assert (numel (lines), numel (kernels));
%! for i = 1:numel (lines)
%!   assert (! isempty (strfind (listing, lines{i}{1})), '%s', lines{i}{1});
%! endfor
