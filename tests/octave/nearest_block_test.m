% Tests of one block of the nearest-neighbour search (toolbox/learner/private/nearest_block.m):
% its rows and distances are those of k_lowest on the kernel's distances to every reference,
% bit for bit, on inputs chosen to break a filter whose rounding margin falls short or whose
% survivors change k_lowest's choice among ties: points at the scales 1e150 and 1e-150 (and
% below 2^-1000), points at 1e150 or 1e160 beside points at 1, points far from the origin,
% lattice points with many equal distances, duplicates, queries left out of their own
% references, k above the references left, one to two hundred rows, and clustered data shaped
% like the principal components of images.
%
% The private folder of the learner's sources is put on the path (as in within_block_test.m).

%!shared private_folder
%! private_folder = fullfile (fileparts (which ('build_kernels')), 'learner', 'private');
%! addpath (private_folder);

%!function out = every_reference (Y, m, queries, k, own)
%! % The plain way: the kernel on every reference, k_lowest on all of them.
%! b = numel (queries);
%! P = [repmat(1:m, 1, b); reshape(repmat(m + queries(:)', m, 1), 1, [])];
%! D = reshape (pair_sqnorms (Y, P), m, b);
%! left_out = find (own);
%! D(own(left_out) + (left_out - 1) * m) = Inf;
%! [values, rows] = k_lowest (D, k);
%! out = [rows; values];
%!endfunction

%!function check (Y, m, queries, k, own, name)
%! % With the filter, the references in one chunk and in chunks of 7 (ties across chunks), and
%! % without it (the kernel's distances rank them), in chunks of 40 and in one.
%! expected = every_reference (Y, m, queries, k, own);
%! b = numel (queries);
%! filters = {nearest_filter(Y, m, m, b, 0), nearest_filter(Y, m, 7, b, 0), ...
%!            struct("A", [], "Q", [], "slack", 0, "chunk", 40, "pattern", []), ...
%!            nearest_filter(Y, m, m, b)};
%! for f = 1:numel (filters)
%!   out = nearest_block (Y, filters{f}, m, queries, k, own);
%!   assert (iscell (out) && numel (out) == 2, name);
%!   if ! isequal (out{1}, expected)
%!     error ("%s (filter %d): %d of %d entries differ", name, f, nnz (out{1} != expected), ...
%!            numel (expected));
%!   endif
%! endfor
%!endfunction

%!function Y = image_like (n, d, seed)
%! % Clusters with variances falling like those of principal components.
%! randn ("state", seed);
%! spread = 1 ./ sqrt (1:d)';
%! centres = 0.8 * spread .* randn (d, 5);
%! Y = centres(:, mod (0:n - 1, 5) + 1) + spread .* randn (d, n);
%!endfunction

## Scales, cancellation and ties, with queries that are references too (left out) and not.
%!test
%! Y = image_like (1200, 50, 1);
%! mixed = Y;
%! mixed(:, 1:2:end) *= 1e150;
%! overflowing = Y;
%! overflowing(:, 1:3:end) *= 1e160;
%! [a, b, c] = ndgrid (0:5);
%! lattice = [a(:), b(:), c(:)]';
%! lattice = [lattice, lattice(:, 1:100)];
%! doubled = [Y(:, 1:500), Y(:, 1:500)];
%! cases = {
%!   "image-like points", Y
%!   "points at 1e150", 1e150 * Y
%!   "points at 1e-150", 1e-150 * Y
%!   "points at 2^-1060", pow2(-1060) * Y
%!   "points at 1e150 and at 1", mixed
%!   "points at 1e160 (squares overflow) and at 1", overflowing
%!   "points far from the origin", Y + 300 * randn(rows(Y), 1)
%!   "lattice points", lattice
%!   "lattice points far from the origin", lattice + 1e5
%!   "every point twice", doubled
%!   "one point everywhere", ones(4, 300)
%! };
%! for c = 1:rows (cases)
%!   X = cases{c, 2};
%!   n = columns (X);
%!   m = n - 50;
%!   for k = [1 3 7]
%!     name = sprintf ("%s, k %d", cases{c, 1}, k);
%!     % The last 50 points as queries, then the first 60 references as queries left out.
%!     check (X, m, 1:50, k, zeros (1, 50), name);
%!     check ([X(:, 1:m), X(:, 1:60)], m, 1:60, k, 1:60, [name ", left out"]);
%!   endfor
%! endfor

## Few references: k above what is left, one reference, one query.
%!test
%! Y = image_like (40, 6, 2);
%! check (Y, 5, 1:35, 7, zeros (1, 35), "5 references, k 7");
%! check ([Y(:, 1:5), Y(:, 1:5)], 5, 1:5, 5, 1:5, "5 references left out, k 5");
%! check ([Y(:, 1), Y(:, 1)], 1, 1, 2, 1, "the one reference left out");
%! check (Y, 1, 1:39, 3, zeros (1, 39), "one reference");
%! check (Y, 39, 1, 3, 0, "one query");

## Rows: one, a few, and two hundred (no filter there).
%!test
%! for d = [1 3 200]
%!   Y = image_like (600, d, 3 + d);
%!   check (Y, 500, 1:100, 3, zeros (1, 100), sprintf ("%d rows", d));
%!   check (round (4 * Y), 500, 1:100, 3, zeros (1, 100), sprintf ("%d rows, rounded", d));
%! endfor

## The learner's block shape: about a million pairs, and the clock of the kernels.
%!test
%! Y = image_like (3000, 50, 6);
%! check (Y, 2700, 1:300, 3, zeros (1, 300), "a full block");
%! filter = nearest_filter (Y, 2700, 1024, 300, 0);
%! out = nearest_block (Y, filter, 2700, 1:300, 3, zeros (1, 300));
%! assert (sort (fieldnames (out{2})), {"k_lowest"; "pair_sqnorms"});
%! assert (out{2}.pair_sqnorms.calls, 1);
%! assert (out{2}.k_lowest.calls, 5);

## Groups left out together: each query's neighbours are those of the other points with its
## group taken out, under one map and one per class (an image and its copies, here exact
## copies and near ones, in groups of one to four).
%!test
%! randn ("state", 8);
%! base = image_like (150, 5, 8);
%! X = [base, base(:, 1:60) + 1e-3 * randn(5, 60), base(:, 1:30), base(:, 1:10)];
%! groups = [1:150, 1:60, 1:30, 1:10];
%! class_of = mod (groups, 3) + 1;
%! shuffle = randperm (columns (X));
%! [X, groups, class_of] = deal (X(:, shuffle), groups(shuffle), class_of(shuffle));
%! queries = [1:25, 200:250];
%! opts = struct ("block_pairs", 2^12, "workers", 1, "cluster", [], "together", groups, ...
%!                "caller", "test");
%! plain = setfield (opts, "together", []);
%! maps = {eye(5), cat(3, eye (5), diag (1:5), diag (5:-1:1))};
%! for i = 1:numel (maps)
%!   [winner, ~, rows] = nearest_classes (maps{i}, X, class_of, 3, [], 3, queries, opts);
%!   for j = 1:numel (queries)
%!     rest = find (groups != groups(queries(j)));
%!     [alone, ~, near] = nearest_classes (maps{i}, X(:, rest), class_of(rest), 3, ...
%!                                         X(:, queries(j)), 3, [], plain);
%!     assert ([winner(j), rows(:, j)'], [alone, rest(near')]);
%!   endfor
%! endfor

%!test
%! rmpath (private_folder);
