% Tests of the Octave build of k_lowest; run with test('k_lowest_test.m').

%!shared A
%! A = [3 1; 3 2; 3 0];

## Equal values stand in descending row order; the rows met first keep the last places.
%!test
%! [v, r] = k_lowest (A, 2);
%! assert (v, [3 0; 3 1]);
%! assert (r, [2 3; 1 1]);
%! assert (class (v), "double");
%! assert (class (r), "double");
%!test
%! [v, r] = k_lowest ([2; 1; 2; 2], 2);
%! assert ([v, r], [1 2; 2 1]);
%!test
%! % The example of the help text: row 1 is pushed out, row 3 never enters.
%! [v, r] = k_lowest ([3; 3; 3; 1], 2);
%! assert ([v, r], [1 4; 3 2]);

## k is the first element of input 2, truncated; one output is fine.
%!assert (k_lowest (A, [2.9 7 9]), [3 0; 3 1])
%!assert (k_lowest ([5; 5], 1), 5)

## +Inf and NaN never enter and show row 0; -Inf enters; k > M fills with Inf.
%!test
%! [v, r] = k_lowest ([Inf; NaN; 4; -Inf; 1], 5);
%! assert (v, [-Inf; 1; 4; Inf; Inf]);
%! assert (r, [4; 5; 3; 0; 0]);

## Negative and positive zero are ties and keep their signs.
%!test
%! [v, r] = k_lowest ([0; -0; 0], 3);
%! assert (signbit (v), [false; true; false]);
%! assert (r, [3; 2; 1]);

## A selection far above the row count: every value that enters, ascending, then Inf with
## row 0; the same rows as a sort of the whole column.
%!test
%! [v, r] = k_lowest ([3 1; -Inf 2; NaN 2; 0 Inf], 100000);
%! assert (size (v), [100000 2]);
%! assert ([v(1:3, :), r(1:3, :)], [-Inf 1 2 1; 0 2 4 3; 3 2 1 2]);
%! assert (all (v(4:end, :)(:) == Inf));
%! assert (all (r(4:end, :)(:) == 0));
%!test
%! X = rand (4000, 5);
%! [v, r] = k_lowest (X, 1e6);
%! [s, i] = sort (X);
%! assert (v(1:4000, :), s);
%! assert (r(1:4000, :), i);
%! assert (all (v(4001:end, :)(:) == Inf));

## Empty shapes: k = 0, M = 0, N = 0.
%!test
%! [v, r] = k_lowest (A, 0);
%! assert (size (v), [0 2]);
%! assert (size (r), [0 2]);
%!test
%! [v, r] = k_lowest (zeros (0, 2), 2);
%! assert (v, Inf (2, 2));
%! assert (r, zeros (2, 2));
%!test
%! [v, r] = k_lowest (zeros (3, 0), 4);
%! assert (size (v), [4 0]);
%! assert (size (r), [4 0]);

## The frame's messages, in their order.
%!error <k_lowest: Two input arguments required.> k_lowest (A)
%!error <k_lowest: Two input arguments required.> k_lowest (A, 2, 3)
%!error <k_lowest: Too many output arguments.> [a, b, c] = k_lowest (A, 2);
%!error <k_lowest: Input array must be of type double.> k_lowest (single (A), 2)
%!error <k_lowest: Input array must be of type double.> k_lowest (int32 (A), 2)

## Bad inputs raise errors and the session goes on.
%!error <integer part must lie in 0..> k_lowest (A, -1)
%!error <integer part must lie in 0..> k_lowest (A, NaN)
%!error <integer part must lie in 0..> k_lowest (A, Inf)
%!error <integer part must lie in 0..> k_lowest (A, 1e300)
%!error <holds 0 values; 1 are needed> k_lowest (A, [])
%!error <must be a real, full double array> k_lowest (A, single (2))
%!error <must be a real, full double array> k_lowest (A, int8 (2))
%!error <must be a real, full double array> k_lowest (A, 2 + 1i)
%!error <must be a real, full double array> k_lowest (A, sparse (2))
%!error <must be a real, full double array> k_lowest (sparse (A), 2)
%!error <k_lowest: Out of memory.> k_lowest (zeros (0, 2^10), 2^40)
%!error <more than can be addressed> k_lowest (zeros (0, 2^20), 2^40)
%!error <more than can be addressed> k_lowest (zeros (0, 2^20), 2^59)
## 2^61 values, whose bytes Octave would count as 0 in 64 bits: once a write past the output.
%!error <more than can be addressed> k_lowest (zeros (0, 8), 2^58)
%!error <more than can be addressed> [v, r] = k_lowest (zeros (1, 4), 2^59);

%!test
%! try
%!   k_lowest (A, -2);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "k_lowest:scalarOutOfRange");
%! end_try_catch
%! assert (k_lowest (A, 1), [3 0]);

## An "inf" that raises an error ends the call with a clear error, and the session goes on.
%!test
%! folder = tempname ();
%! mkdir (folder);
%! fid = fopen (fullfile (folder, "inf.m"), "w");
%! fputs (fid, "function r = inf (varargin)\n  error ('inf is broken');\nend\n");
%! fclose (fid);
%! state = warning ("off", "Octave:shadowed-function");
%! addpath (folder);
%! unwind_protect
%!   try
%!     k_lowest ([1; 2], 1);
%!     error ("no error raised");
%!   catch err
%!     assert (err.identifier, "k_lowest:infFailed");
%!   end_try_catch
%! unwind_protect_cleanup
%!   rmpath (folder);
%!   warning (state);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%! end_unwind_protect
%! assert (k_lowest ([3; 1; 2], 2), [1; 2]);
