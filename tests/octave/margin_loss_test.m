% Tests of the Octave build of margin_loss; run with test('margin_loss_test.m').

## Counted by rows: the whole column, only the first value of a row (with a warning), the first
## column.
%!assert (margin_loss ([-1; 0.25; 2; NaN]), 1.78125)
%!warning id=margin_loss:firstElementOnly assert (margin_loss ([-1, 0.25, 2, NaN]), 1.5)
%!assert (margin_loss ([0.5 -100; -1 -100; 0.25 -100]), 1.90625)
%!assert (margin_loss (zeros (0, 1)), 0)
%!assert (margin_loss ([]), 0)
%!assert (margin_loss (zeros (0, 3)), 0)
%!assert (margin_loss ([1; 2; Inf; NaN]), 0)
%!assert (margin_loss ([0.5; -Inf; 0.25]), Inf)

## Region borders: 0 and -0 add 0.5, 1 - 2^-53 adds 2^-107, the smallest subnormal 0.5.
%!assert (margin_loss (0), 0.5)
%!assert (margin_loss (-0), 0.5)
%!assert (margin_loss (1 - 2^-53), 2^-107)
%!assert (margin_loss (2^-1074), 0.5)
%!assert (margin_loss (1), 0)

## Left to right: two ones added first survive on 2^53; added after it they round away.
%!assert (margin_loss ([-0.5; -0.5; -2^53]), 2^53 + 2)
%!assert (margin_loss ([-2^53; -0.5; -0.5; -0.5]), 2^53)

%!error <margin_loss: Exactly One input arguments required.> margin_loss (1, 2)
%!error <margin_loss: Exactly One input arguments required.> margin_loss ()
%!error <margin_loss: Too many output arguments.> [a, b] = margin_loss (1);
%!error <margin_loss: Input array must be of type double.> margin_loss (single (1))

## Rows without values are rejected, not read and not taken as empty.
%!error <holds 0 values; 3 are needed> margin_loss (zeros (3, 0))
%!error <must be a real, full double array> margin_loss ([1; 2] + 1i)
%!error <must be a real, full double array> margin_loss (sparse ([1; 2]))

%!test
%! try
%!   margin_loss (zeros (2, 0));
%!   error ("no error raised");
%! catch err
%!   assert (err.identifier, "margin_loss:tooFewElements");
%! end_try_catch
