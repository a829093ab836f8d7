function value = packed_value(value)
%PACKED_VALUE A value as the bytes of Octave's binary format, and back.
%   PACKED = PACKED_VALUE(VALUE) is struct('kernels_packed_', BYTES), BYTES
%   the uint8 column of VALUE saved in Octave's binary format, where VALUE
%   is a cell or a struct of less than 16 MB; else VALUE itself.
%   VALUE = PACKED_VALUE(PACKED) is the value again, bit for bit.
%   A server of a cluster sends its results packed (RUN_BLOCKS): the
%   connection writes each part of a cell's every element apart, thousands
%   of small writes for a run of small blocks, where one array goes in a few.
%   A server stopped in the middle of such a message left the client
%   waiting for its rest for good, and small writes wait on the network stack.

if isstruct(value) && isequal(fieldnames(value), {'kernels_packed_'})
  file = temporary_file();
  try
    fid = fopen(file, 'w');
    if fid < 0
      error('packed_value:file', 'packed_value: cannot write %s', file);
    end
    fwrite(fid, value.kernels_packed_, 'uint8');
    fclose(fid);
    loaded = load(file);
  catch failure
    remove(file);
    rethrow(failure);
  end
  remove(file);
  value = loaded.value;
elseif (iscell(value) || isstruct(value)) && sizeof(value) < 2^24
  file = temporary_file();
  try
    save('-binary', file, 'value');
    fid = fopen(file, 'r');
    if fid < 0
      error('packed_value:file', 'packed_value: cannot read %s', file);
    end
    bytes = fread(fid, Inf, 'uint8=>uint8');
    fclose(fid);
  catch failure
    remove(file);
    rethrow(failure);
  end
  remove(file);
  value = struct('kernels_packed_', bytes);
end
end

function file = temporary_file()
% A new file in memory where the system has such a folder that this process may write (no
% disk is written), else in the temporary folder.
if exist('/dev/shm', 'dir')
  file = [tempname('/dev/shm') '.bin'];
  fid = fopen(file, 'w');
  if fid >= 0
    fclose(fid);
    return
  end
end
file = [tempname() '.bin'];
end

function remove(file)
if exist(file, 'file')
  delete(file);
end
end
