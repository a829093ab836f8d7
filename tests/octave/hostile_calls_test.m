% Calls of every kernel with values that only Octave can pass: cells, structs, function handles,
% objects, N-d arrays, strings, ranges, diagonal and permutation matrices, sparse, complex,
% integer, single and logical arrays, and empty arrays with odd dimensions, in every input
% position, with no outputs and with all of them. Each call must either return real double
% arrays (those the kernel creates; the overshoot kernels create only the first) or raise an
% error whose identifier is "kernel:reason", and leave its inputs as they were; the session
% goes on. A call may warn, with the kernel's identifier, only when it returns. The valid calls
% are those of test_host/valid_calls.cpp, which the build writes as the function valid_calls.
% Run with test('hostile_calls_test.m'); in the sanitizer build octave-cli runs with
% AddressSanitizer preloaded, so an invalid access ends the run.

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

%!test
%! % The valid call of every kernel (valid_calls, written from test_host/valid_calls.cpp at build
%! % time), each input in turn replaced by every hostile value.
%! calls = valid_calls ();
%! assert (numel (calls) > 0);
%! for i = 1:numel (calls)
%!   check_hostile_calls (calls(i).name, calls(i).inputs, calls(i).max_outputs, calls(i).created);
%! endfor
