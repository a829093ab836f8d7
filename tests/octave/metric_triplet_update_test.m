% Tests of the Octave build of metric_triplet_update, on Octave's own BLAS; run with
% test('metric_triplet_update_test.m').

%!function r = form (W, x, y)
%!  ## x' * W * y, summed in natural order.
%!  r = 0;
%!  for a = 1:rows (W)
%!    row = 0;
%!    for b = 1:rows (W)
%!      row += W(a, b) * y(b);
%!    endfor
%!    r += x(a) * row;
%!  endfor
%!endfunction

%!function W = plain_update (X, triplets, W0, P, visits, t0, lambda)
%!  ## The pass written out with loops, without BLAS.
%!  d = rows (X);
%!  W = zeros (d);
%!  for c = 1:d
%!    for r = 1:d
%!      W(r, c) = W0(max (r, c), min (r, c));
%!    endfor
%!  endfor
%!  for t = 1:columns (triplets)
%!    eta = 1 / (lambda * double (t0 + t));
%!    p = fix (visits(t));
%!    xi = X(:, fix (triplets(1, p)));
%!    v = X(:, fix (triplets(2, p))) + P(:, p);
%!    xk = X(:, fix (triplets(3, p)));
%!    near = ((form (W, xi, xi) + form (W, v, v)) + (-2 * form (W, xi, v))) + 1;
%!    far = (form (W, xi, xi) + form (W, xk, xk)) + (-2 * form (W, xi, xk));
%!    if (near >= far)
%!      a = xi - v;
%!      b = xi - xk;
%!      for c = 1:d
%!        for r = 1:d
%!          W(r, c) = (1 - eta) * W(r, c) + ((-lambda) * eta) * (a(r) * a(c) - b(r) * b(c));
%!        endfor
%!      endfor
%!    endif
%!  endfor
%!endfunction

%!shared X, triplets, W0, P, visits
%! X = [1 0 0 3; 0 0 0.5 3];
%! triplets = [1 1 2; 2 2 2; 3 4 4];
%! W0 = [1 5; 0 1];
%! P = [0 0 1; 0.25 0 0];
%! visits = [3 1 2];

## No triplets: the symmetrised lower triangle of the initial metric, exactly.
%!assert (metric_triplet_update ([1 2; 3 4], zeros (3, 0), [1 NaN; 2 -0], zeros (2, 0), [], 0, 1),
%!        [1 2; 2 -0])
%!assert (size (metric_triplet_update (zeros (0, 3), zeros (3, 0), [], [], [], 0, 1)), [0 0])

## The example of the help text: one updating step with eta = 1.
%!assert (metric_triplet_update ([1 0 0; 0 0 1], [1; 2; 3], eye (2), [0; 0], 1, 0, 1), [0 -1; -1 1])

## Short dyadic values: every BLAS sum is exact, so the result is the plain one to the bit.
%!test
%! W = metric_triplet_update (X, triplets, W0, P, visits, -1, 0.25);
%! assert (W, plain_update (X, triplets, W0, P, visits, -1, 0.25));
%! assert (W, W.');
%! assert (class (W), "double");

## An upper triangle that differs has no influence.
%!assert (metric_triplet_update (X, triplets, [1 NaN; 0 1], P, visits, -1, 0.25),
%!        metric_triplet_update (X, triplets, W0, P, visits, -1, 0.25))

## Satisfied triplets leave the metric as it is.
%!assert (metric_triplet_update ([0 10 0; 0 0 12], [1 1; 1 1; 2 3], [2 7; 0.5 1], zeros (2, 2),
%!                               [2 1], 3, 0.5), [2 0.5; 0.5 1])

## Real data: against the plain pass, to a tight relative tolerance; exactly symmetric.
%!test
%! rand ("seed", 51); randn ("seed", 51);
%! d = 6; n = 15; T = 50;
%! Xr = randn (d, n);
%! tr = randi (n, 3, T);
%! Wr = eye (d) + 0.1 * randn (d);
%! Pr = 0.1 * randn (d, T);
%! vr = randi (T, 1, T);
%! W = metric_triplet_update (Xr, tr, Wr, Pr, vr, 4, 0.05);
%! expected = plain_update (Xr, tr, Wr, Pr, vr, 4, 0.05);
%! assert (W, expected, -1e-12);
%! assert (isequal (W, W.'));
%! assert (! isequal (W, plain_update (Xr, zeros (3, 0), Wr, [], [], 0, 1)));

## The step offset: truncated, NaN and out of range become -2147483648; any numeric class.
%!test
%! at = @(t0) metric_triplet_update (X, triplets, W0, P, visits, t0, 0.25);
%! assert (at (NaN), at (-2147483648));
%! assert (at (1e10), at (-2147483648));
%! assert (at (2.7), at (2));
%! assert (at (int32 (2)), at (2));
%! assert (at (single (3)), at (3));
%! assert (metric_triplet_update (X, triplets, W0, P, visits, 2, single (0.25)), at (2));
%! assert (! isequal (at (2), at (3)));

## The frame's checks, and the kernel's own; the session goes on after each.
%!error <metric_triplet_update: Exactly seven input arguments required> metric_triplet_update (X)
%!error <Exactly seven input arguments required> metric_triplet_update (X, triplets, W0, P, visits, 0, 1, 2)
%!error <Too many output arguments.> [a, b] = metric_triplet_update (X, triplets, W0, P, visits, 0, 1);
%!error <Input array must be of type double.> metric_triplet_update (single (X), triplets, W0, P, visits, 0, 1)
%!error <Input 2 \(triplet array\) must be a real, full double array.> metric_triplet_update (X, int32 (triplets), W0, P, visits, 0, 1)
%!error <Input 3 \(initial metric\) must be a real, full double array.> metric_triplet_update (X, triplets, sparse (W0), P, visits, 0, 1)
%!error <Input 4 \(perturbation matrix\) must be a real, full double array.> metric_triplet_update (X, triplets, W0, P + 1i, visits, 0, 1)
%!error <Input 5 \(visit order\) element 2 is 4, not an index in 1..3.> metric_triplet_update (X, triplets, W0, P, [1 4 2], 0, 1)
%!error <Input 5 \(visit order\) holds 2 values; 3 are needed.> metric_triplet_update (X, triplets, W0, P, [1 2], 0, 1)
%!error <Input 2 \(triplet array\) element 2 is 5, not an index in 1..4.> metric_triplet_update (X, [1 1 2; 5 2 2; 3 4 4], W0, P, visits, 0, 1)
%!error <Input 3 \(initial metric\) holds 3 values; 4 are needed.> metric_triplet_update (X, triplets, [1 0 1], P, visits, 0, 1)
%!error <Input 4 \(perturbation matrix\) holds 4 values; 6 are needed.> metric_triplet_update (X, triplets, W0, P(:, 1:2), visits, 0, 1)
%!error <Input 1 \(data matrix\) has no rows> metric_triplet_update (zeros (0, 4), triplets, [], [], visits, 0, 1)
%!error <exceeds 2147483647> metric_triplet_update (X, triplets, W0, P, visits, 2147483645, 1)
%!error <must be a real numeric scalar> metric_triplet_update (X, triplets, W0, P, visits, [], 1)
%!error <must be a real numeric scalar> metric_triplet_update (X, triplets, W0, P, visits, 0, "a")

%!test
%! try
%!   metric_triplet_update (X, triplets, W0, P, [0 1 2], 0, 1);
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "metric_triplet_update:indexOutOfRange");
%! end_try_catch
%! assert (size (metric_triplet_update (X, triplets, W0, P, visits, 0, 1)), [2 2]);
