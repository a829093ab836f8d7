% Contents.m beside the compiled kernels: it lists every kernel of that folder once, and every
% kernel of kernels.list (kernel_catalog), each with the first line of its help text, and
% help <folder> prints it.

%!shared folder, kernels, text
%! folder = fileparts (which ('k_lowest'));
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
%! listing = evalc ('help (folder)');
%! assert (! isempty (strfind (listing, 'pair_sqnorms            - Squared Euclidean distances')));
%! assert (! isempty (strfind (listing, 'bin_totals              - Sums of values into bins.')));
