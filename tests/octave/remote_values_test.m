% Tests of what lets a server of a cluster make a block's values itself and the client check
% them (toolbox/learner/private/value_digest.m, remote_block.m): a digest tells apart values
% that differ in a single bit, their class or their shape, and remote_block makes the values
% it is told how to make, in order, from values sent and held, with the digests of those it is
% to check, which the client compares with its own.
%
% The private folder of the learner's sources is put on the path (as in within_block_test.m).

%!shared private_folder
%! private_folder = fullfile (fileparts (which ('build_kernels')), 'learner', 'private');
%! addpath (private_folder);

%!test
%! % Pairs of values that must have other digests, and copies that must have the same.
%! x = randn (50, 400);
%! y = x;
%! y(1234) = y(1234) * (1 + eps);
%! quiet = NaN;
%! other_nan = typecast (bitor (typecast (NaN, 'uint64'), uint64 (1)), 'double');
%! differing = {x, y;  0, -0;  quiet, other_nan;  zeros(1, 0), zeros(0, 1);  1, single(1);
%!              uint8(1), int8(1);  'ab', [97 98];  true, 1;  1 + 2i, 1 - 2i;
%!              struct('a', 1), struct('b', 1);  struct('a', {1, 2}), struct('a', {1; 2});
%!              {1, 'x'}, {1, 'y'};  {}, cell(0, 1)};
%! for c = 1:rows (differing)
%!   assert (! strcmp (value_digest (differing{c, 1}), value_digest (differing{c, 2})), ...
%!           'case %d', c);
%! endfor
%! % Many of the digest's 1 MB pieces, changed in the last piece only.
%! big = randn (1, 2^21 + 5);
%! changed = big;
%! changed(end) = -changed(end);
%! assert (! strcmp (value_digest (big), value_digest (changed)));
%! same = {x, struct('A', single(x), 'b', {[]}), {1, 'ab', true(2)}, zeros(0, 3)};
%! for c = 1:numel (same)
%!   copy = same{c};
%!   assert (strcmp (value_digest (same{c}), value_digest (copy)));
%! endfor
%! assert (numel (value_digest (x)), 32);
%!error <value_digest: no digest of a value of class function_handle> value_digest (@sin)

%!test
%! % Values made in order from values sent (fresh) and held, the later from the earlier.
%! Z = randn (6, 40);
%! L = randn (6);
%! held = struct ('Z', Z, 'other', 3);
%! fresh = struct ('dt', 1:5);
%! fresh.kernels_made_ = struct ('name', {'Y', 'norms', 'twice'}, ...
%!                                'make', {'mtimes', 'sumsq', 'plus'}, ...
%!                                'inputs', {{L, struct('kernels_held_', 'Z')}, ...
%!                                           {struct('kernels_held_', 'Y'), 1}, {1, 1}}, ...
%!                                'checked', {true, true, false});
%! [block, held, digests] = remote_block ('@(j) Y(:, j) + norms(j) + dt(1)', held, fresh, ...
%!                                        {'Y', 'norms', 'dt'});
%! Y = L * Z;
%! norms = sumsq (Y, 1);
%! assert (isequal (held.Y, Y) && isequal (held.norms, norms) && isequal (held.dt, 1:5));
%! assert (held.twice, 2);
%! assert (held.other, 3);
%! assert (! isfield (held, 'kernels_made_'));
%! assert (digests, struct ('Y', value_digest (Y), 'norms', value_digest (norms)));
%! assert (isequal (block (7), Y(:, 7) + norms(7) + 1));
%! % Without values to make: no digests, and the values sent replace those held.
%! [block, held, digests] = remote_block ('@(j) Y(:, j)', held, struct ('Y', -Y), {'Y'});
%! assert (isempty (fieldnames (digests)));
%! assert (isequal (block (2), -Y(:, 2)));
%! % A value sent as the name of one held under another name.
%! [block, held] = remote_block ('@(j) W(:, j) + Y(1, j)', held, ...
%!                               struct ('W', struct ('kernels_held_', 'Z')), {'W', 'Y'});
%! assert (isequal (held.W, Z) && isequal (held.Z, Z));
%! assert (isequal (block (3), Z(:, 3) - Y(1, 3)));

%!test
%! % A server's results packed as bytes and unpacked on the client, bit for bit: the signs of
%! % zeros, NaN payloads, integer and single classes, nested cells and structs. Other values,
%! % and cells of 16 MB or more, go as they are.
%! other_nan = typecast (bitor (typecast (NaN, 'uint64'), uint64 (1)), 'double');
%! outs = {{[-0, other_nan, Inf; 1, 2, 3], struct('seconds', {1, 2})}, ...
%!         {uint32([1 2; 3 4]), single(-0)}, {zeros(0, 3), 'message', true(2)}, {}};
%! packed = packed_value (outs);
%! assert (fieldnames (packed), {'kernels_packed_'});
%! assert (class (packed.kernels_packed_), 'uint8');
%! back = packed_value (packed);
%! assert (strcmp (value_digest (back), value_digest (outs)));
%! for value = {'a message', randn(3), {zeros(1, 2^21)}}
%!   assert (isequal (packed_value (value{1}), value{1}));
%! endfor
