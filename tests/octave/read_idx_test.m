% The IDX reader of the Fashion-MNIST demo (examples/read_idx.m) on small files written here, in
% each element type, plain and gzip-compressed, and its errors; the loader's error where the
% data are missing names the package that installs them.

%!function write_idx (file, type_byte, dims, values, precision)
%! fid = fopen (file, 'w', 'ieee-be');
%! fwrite (fid, [0 0 type_byte numel(dims)], 'uint8');
%! fwrite (fid, dims, 'int32');
%! fwrite (fid, values, precision);
%! fclose (fid);
%!endfunction

%!shared folder
%! folder = tempname ();
%! mkdir (folder);

%!test
%! % Items become columns, their values in the file's order; each type reads as doubles.
%! cases = {8, 'uint8', [3 2 2], 0:11;
%!          9, 'int8', [2 3], [-128 -1 0 1 2 127];
%!          11, 'int16', [2 1 1 2], [-300 7 8 30000];
%!          12, 'int32', [4], [-2^31 -1 65536 2^31 - 1];
%!          13, 'single', [1 2], [0.5 -1.25];
%!          14, 'double', [2 2], [pi -exp(1) 1e-300 Inf]};
%! for c = 1:rows (cases)
%!   [type_byte, precision, dims, values] = cases{c, :};
%!   file = fullfile (folder, sprintf ('case%d-idx', c));
%!   write_idx (file, type_byte, dims, values, precision);
%!   [A, got] = read_idx (file);
%!   assert (got, dims);
%!   if (numel (dims) == 1)
%!     assert (A, values);
%!   else
%!     assert (A, reshape (values, prod (dims(2:end)), dims(1)));
%!   endif
%! endfor

%!test
%! % A gzip-compressed file reads the same, and its folder is left as it was.
%! packed = fullfile (folder, 'packed');
%! mkdir (packed);
%! file = fullfile (packed, 'images-idx3-ubyte');
%! write_idx (file, 8, [2 2 3], 1:12, 'uint8');
%! gzip (file);
%! delete (file);
%! [A, dims] = read_idx ([file '.gz']);
%! assert (dims, [2 2 3]);
%! assert (A, reshape (1:12, 6, 2));
%! assert ({dir(packed).name}(3:end), {'images-idx3-ubyte.gz'});
%! delete ([file '.gz']);

%!test
%! % Not IDX, a header cut short, fewer values than the header says.
%! file = fullfile (folder, 'bad');
%! bad = {[1 0 8 1 0 0 0 1 5], [0 0 7 1 0 0 0 1 5], [0 0 8 2 0 0 0 1], [0 0 8 1 0 0 0 3 5 6]};
%! messages = {'not an IDX file', 'not an IDX file', 'cut short', 'fewer values'};
%! for c = 1:numel (bad)
%!   fid = fopen (file, 'w');
%!   fwrite (fid, bad{c}, 'uint8');
%!   fclose (fid);
%!   try
%!     read_idx (file);
%!     error ('read_idx accepted case %d', c);
%!   catch err
%!     assert (err.identifier, 'read_idx:badFile');
%!     assert (! isempty (strfind (err.message, messages{c})));
%!   end_try_catch
%! endfor
%! delete (file);

%!error <apt-get install dataset-fashion-mnist> load_fashion_mnist (tempname ())
%!error <cannot read> read_idx (fullfile (tempname (), 'missing'))

%!test
%! confirm_recursive_rmdir (false, 'local');
%! rmdir (folder, 's');
