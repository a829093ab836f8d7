% The orientation warnings in Octave: a call that reads only the first element of a vector
% because of its orientation, or a pair matrix or triplet array given one item per row, warns
% with its kernel's identifier and returns exactly what the call of only the values read
% returns; warning ('off', id) silences it, and warning ('error', id) makes it an error after
% which the session goes on. Run with test('orientation_warnings_test.m').

%!function outputs = call_kernel (name, args, nout)
%!  outputs = cell (1, nout);
%!  [outputs{:}] = feval (name, args{:});
%!endfunction

%!function check_orientation_warning (name, id, args, nout, as_read)
%!  state = warning ();
%!  unwind_protect
%!    warning ("on", id);
%!    lastwarn ("", "");
%!    expected = call_kernel (name, as_read, nout);
%!    [~, warned] = lastwarn ();
%!    assert (isempty (warned), "%s: the call of the values read warned %s", name, warned);
%!    got = call_kernel (name, args, nout);
%!    [message, warned] = lastwarn ();
%!    assert (warned, id);
%!    assert (strncmp (message, [name ": Input "], numel (name) + 8), message);
%!    assert (isequaln (got, expected), "%s: the warned call returned another result", name);
%!    % Every bit: NaN payloads and the signs of zeros included.
%!    for o = 1:nout
%!      assert (typecast (got{o}(:), "uint64"), typecast (expected{o}(:), "uint64"));
%!    endfor
%!    warning ("off", id);
%!    lastwarn ("", "");
%!    assert (isequaln (call_kernel (name, args, nout), expected));
%!    [~, warned] = lastwarn ();
%!    assert (isempty (warned), "%s: warning ('off', '%s') did not silence it", name, id);
%!    warning ("error", id);
%!    try
%!      call_kernel (name, args, nout);
%!      error ("test:noError", "%s: warning ('error', '%s') raised no error", name, id);
%!    catch err
%!      assert (err.identifier, id);
%!    end_try_catch
%!    warning ("on", id);
%!    assert (isequaln (call_kernel (name, as_read, nout), expected));
%!  unwind_protect_cleanup
%!    warning (state);
%!  end_unwind_protect
%!endfunction

%!shared X, P, t, triplets, as_read
%! X = [0 1 3 5; 0 0 4 1];
%! P = [1 2; 3 4; 4 1];        # a pair a row: read as the pairs (1, 3) and (4, 2)
%! t = [30; 16.5; 5];
%! triplets = [1 2 3; 2 3 4; 3 4 1; 4 1 2];  # a triplet a row, read as three of storage order
%! as_read = reshape (triplets(1:9), 3, 3);

## The calls that first showed the traps: each reads one value, or two pairs.
%!test check_orientation_warning ("margin_loss", "margin_loss:firstElementOnly", {1:5}, 1, {1});
%!test
%! m = linspace (-1, 2, 1000)';
%! check_orientation_warning ("margin_loss_slopes", "margin_loss_slopes:firstElementOnly", ...
%!                            {m}, 2, {m(1)});
%!test
%! v = (1:6)';
%! b = [7; 1; 2; 7; 3; 3];
%! check_orientation_warning ("bin_totals", "bin_totals:firstElementOnly", {v', b', 7}, 1, ...
%!                            {1, 7, 7});
%!test check_orientation_warning ("pair_sqnorms", "pair_sqnorms:pairsInRows", {X, P}, 1, ...
%!                                {X, reshape(P(1:4), 2, 2)});

%!test check_orientation_warning ("margin_loss_split", "margin_loss_split:firstElementOnly", ...
%!                                {[-1; 0.25; 2; NaN]}, 3, {-1});
%!test check_orientation_warning ("pair_sqnorms_capped", "pair_sqnorms_capped:pairsInRows", ...
%!                                {X, P, t}, 1, {X, reshape(P(1:4), 2, 2), t});
%!test check_orientation_warning ("pair_margin_loss", "pair_margin_loss:pairsInRows", ...
%!                                {X, P, t}, 1, {X, reshape(P(1:4), 2, 2), t});
%!test check_orientation_warning ("pair_margin_loss_slopes", "pair_margin_loss_slopes:pairsInRows", ...
%!                                {X, P, t, [1; 2; 2], 1, 2}, 3, ...
%!                                {X, reshape(P(1:4), 2, 2), t, [1; 2; 2], 1, 2});
%!test check_orientation_warning ("link_rank1_sum", "link_rank1_sum:pairsInRows", ...
%!                                {X, P, [1 2 0.5 -1]}, 1, {X, reshape(P(1:4), 2, 2), [1 2 0.5 -1]});
%!test check_orientation_warning ("triplet_rank1_sum", "triplet_rank1_sum:tripletsInRows", ...
%!                                {X, triplets, [1; -0.5; 2]}, 1, {X, as_read, [1; -0.5; 2]});
%!test
%! rest = {eye(2), [0.01 -0.02 0.03; 0 0.01 0], [3; 1; 2], 1, 0.1};
%! check_orientation_warning ("metric_triplet_update", "metric_triplet_update:tripletsInRows", ...
%!                            [{X, triplets}, rest], 1, [{X, as_read}, rest]);

## Shapes read whole, or ambiguous (a square pair matrix or triplet array), say nothing.
%!test
%! calls = {"margin_loss", {[-1; 2; 0.5]}; "margin_loss", {[0.5 -1; 0.25 -100]};
%!          "margin_loss_split", {[-1 2 0.5]}; "margin_loss_slopes", {[-1 2 0.5]};
%!          "bin_totals", {[1; 2], [2 1], 2}; "pair_sqnorms", {X, [1 2; 3 4]};
%!          "triplet_rank1_sum", {X, [1 2 3; 2 3 4; 3 4 1], [1 1 1]}};
%! for i = 1:rows (calls)
%!   lastwarn ("", "");
%!   feval (calls{i, 1}, calls{i, 2}{:});
%!   [~, warned] = lastwarn ();
%!   assert (isempty (warned), "%s warned %s", calls{i, 1}, warned);
%! endfor
