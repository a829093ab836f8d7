function [A, dims] = read_idx(file)
%READ_IDX Read an IDX file, plain or gzip-compressed, as doubles.
%   [A, DIMS] = READ_IDX(FILE) reads the IDX file FILE (a name ending in .gz
%   is copied into a temporary folder and decompressed there, since Octave's
%   gunzip writes beside its input; the folder is removed afterwards) and
%   returns its items as the columns of A: an IDX file of dimensions
%   N x R x C holds N items of R x C values, and A is then (R * C) x N, each
%   column one item with its values in the file's order (row by row); a
%   one-dimensional file gives a 1 x N row. DIMS holds the dimensions as the
%   file gives them.
%
%   The header is two zero bytes, a type byte (8 unsigned bytes, 9 signed
%   bytes, 11 16-bit, 12 32-bit integers, 13 single, 14 double precision,
%   all big-endian), the number of dimensions and each dimension as a
%   big-endian 32-bit integer. A file that is not of this form, or shorter
%   than its header says, raises read_idx:badFile.
%
%   See also LOAD_FASHION_MNIST.

folder = '';
if numel(file) > 3 && strcmpi(file(end - 2:end), '.gz')
  folder = tempname();
  mkdir(folder);
  cleanup = onCleanup(@() rmdir(folder, 's'));
  [~, name, extension] = fileparts(file);
  copy = fullfile(folder, [name extension]);
  copyfile(file, copy);
  unpacked = gunzip(copy, folder);
  file = unpacked{1};
end
fid = fopen(file, 'r', 'ieee-be');
if fid < 0
  error('read_idx:noFile', 'read_idx: cannot read %s', file);
end
closer = onCleanup(@() fclose(fid));
magic = fread(fid, 4, 'uint8=>double')';
types = {8, 'uint8'; 9, 'int8'; 11, 'int16'; 12, 'int32'; 13, 'single'; 14, 'double'};
if numel(magic) < 4 || any(magic(1:2) ~= 0) || ~any([types{:, 1}] == magic(3)) || magic(4) < 1
  error('read_idx:badFile', 'read_idx: %s is not an IDX file', file);
end
dims = fread(fid, magic(4), 'int32=>double')';
if numel(dims) < magic(4) || any(dims < 0)
  error('read_idx:badFile', 'read_idx: the header of %s is cut short', file);
end
type = types{[types{:, 1}] == magic(3), 2};
count = prod(dims);
A = fread(fid, count, [type '=>double']);
if numel(A) < count
  error('read_idx:badFile', 'read_idx: %s holds fewer values than its header says', file);
end
A = reshape(A, prod(dims(2:end)), dims(1));
end
