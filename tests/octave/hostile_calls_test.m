% Calls of every kernel with values that only Octave can pass: cells, structs, function handles,
% objects, N-d arrays, strings, ranges, diagonal and permutation matrices, sparse, complex,
% integer, single and logical arrays, and empty arrays with odd dimensions, in every input
% position, with no outputs and with all of them. Each call must either return real double
% arrays (those the kernel creates; the overshoot kernels create only the first) or raise an
% error whose identifier is "kernel:reason", and leave its inputs as they were; the session
% goes on. A call may warn, with the kernel's identifier, only when it returns. Run with
% test('hostile_calls_test.m'); in the sanitizer build octave-cli runs with AddressSanitizer
% preloaded, so an invalid access ends the run.

%!function values = hostile_values ()
%!  values = {{}, {1, 2}, cell(2, 3), struct(), struct("a", {1, 2}), struct("a", {}), ...
%!            @sin, @(x) x + 1, containers.Map(), ...
%!            ones(2, 2, 2), zeros(2, 0, 3), reshape(1:24, 2, 3, 4), ones(1, 1, 1, 2), ...
%!            "abc", "", ["ab"; "cd"], 'x', ...
%!            1:3, 3:-1:1, eye(3), eye(3)(:, [2 3 1]), ...
%!            sparse([1 0; 0 2]), sparse(3, 3), sparse(2, 0), 1 + 2i, complex([1 2], [0 0]), ...
%!            int32([1 2]), uint8(3), int64(2^62), int8(-1), single([1 2]), single(NaN), ...
%!            true, [true false], ...
%!            [], zeros(0, 3), zeros(3, 0), zeros(1, 0), zeros(0, 0, 3), zeros(2^31, 0), ...
%!            zeros(0, 2^40), ...
%!            NaN, Inf, -Inf, -0, 2^40, 2^53, -1, 0.5};
%!endfunction

%!function check_hostile_calls (name, valid, max_outputs, created = max_outputs)
%!  count = numel (hostile_values ());
%!  for position = 1:numel (valid)
%!    for h = 1:count
%!      for nout = [0, max_outputs]
%!        args = valid;
%!        given = hostile_values ();
%!        args{position} = given{h};
%!        expected = args;
%!        out = cell (1, nout);
%!        what = sprintf ("%s, input %d given value %d, %d outputs", name, position, h, nout);
%!        lastwarn ("", "");
%!        try
%!          if (nout == 0)
%!            feval (name, args{:});
%!          else
%!            [out{:}] = feval (name, args{:});
%!          endif
%!          for o = 1:min (nout, created)
%!            assert (isa (out{o}, "double") && isreal (out{o}) && ! issparse (out{o}), ...
%!                    "%s: output %d is not a real full double array", what, o);
%!          endfor
%!          [~, warned] = lastwarn ();
%!          assert (isempty (warned) || strncmp (warned, [name ":"], numel (name) + 1), ...
%!                  "%s: a warning without the kernel's identifier: \"%s\"", what, warned);
%!        catch err
%!          prefix = [name ":"];
%!          assert (strncmp (err.identifier, prefix, numel (prefix)) ...
%!                  && numel (err.identifier) > numel (prefix), ...
%!                  "%s: error without the kernel's identifier: \"%s\" (%s)", what, ...
%!                  err.identifier, err.message);
%!          [~, warned] = lastwarn ();
%!          assert (isempty (warned), "%s: warned \"%s\" on its way to an error", what, warned);
%!        end_try_catch
%!        assert (isequaln (args, expected), "%s: an input changed", what);
%!      endfor
%!    endfor
%!  endfor
%!endfunction

%!shared X, P
%! X = [0.1 0.4 0.2 0.9; 0.3 0.5 0.7 0.2; 0.6 0.05 0.8 0.35];
%! P = [1 3 4; 2 4 1];

%!test check_hostile_calls ("pair_sqnorms", {X, P}, 1);
%!test check_hostile_calls ("pair_sqnorms_capped", {X, P, [0.5; 2; 5]}, 1);
%!test check_hostile_calls ("margin_loss", {[-1; 0; 0.25; 0.9; 2]}, 1);
%!test check_hostile_calls ("margin_loss_split", {[-1 0 0.25 0.9 2]}, 3);
%!test check_hostile_calls ("margin_loss_slopes", {[-1 0 0.25 0.9 2]}, 2);
%!test check_hostile_calls ("pair_margin_loss", {X, P, [0.5; 2; 5]}, 1);
%!test check_hostile_calls ("pair_margin_loss_slopes", {X, P, [0.5; 2; 5], [1; 2; 2], 2, 2}, 3);
%!test check_hostile_calls ("triplet_rank1_sum", {X, [1 2 4 3; 2 3 1 3; 3 4 2 1], [1; -0.5; 2; 0.25]}, 1);
%!test check_hostile_calls ("link_rank1_sum", {X, [1 3 2; 2 4 2], [1; 2; 0.5; -1]}, 1);
%!test check_hostile_calls ("link_scaled_sqnorms", {X, [1; 3; 4], [2; 2; 1], [1; 2; 0.5; -1]}, 1);
%!test check_hostile_calls ("metric_triplet_update", {X, [1 4; 2 1; 3 2], eye(3), [0.01 0; -0.02 0.01; 0.03 0], [2; 1], 1, 0.1}, 1);
%!test check_hostile_calls ("k_lowest", {reshape([2 7 1 8 2 8 1 8 2 8 4 5 9 0 4], 5, 3), 2}, 2);
%!test check_hostile_calls ("overshoot_columnwise", {reshape([3 1 4 1 5 9 2 6 5 3 5 8], 4, 3), reshape([2 7 1 8 2 8 1 8 2 8 4 5 9 0 4], 5, 3), [1; 4]}, 3, 1);
%!test check_hostile_calls ("overshoot_anchorwise", {reshape([3 1 4 1 5 9 2 6 5 3 5 8], 4, 3), reshape([2 7 1 8 2 8 1 8 2 8], 5, 2), [2; 3]}, 3, 1);
%!test check_hostile_calls ("bin_totals", {[1; 2; 3; 4; 5], [1; 3; 2; 3; 1], 3}, 1);
