function digest = value_digest(value)
%VALUE_DIGEST A digest of a value's every bit, for telling two copies of it apart.
%   DIGEST = VALUE_DIGEST(VALUE) is the MD4 digest (32 hexadecimal digits) of
%   VALUE's class, size and bits: of each element of a numeric, logical or
%   char array (real and imaginary parts), and of the field names and values
%   of a struct or the elements of a cell, recursively. Values that differ
%   in a bit (a rounding, the sign of a zero, a NaN's payload) have other
%   digests. Values of other classes raise value_digest:class.
%   MD4 is the fastest digest of HASH (twice MD5's rate): it tells apart
%   copies made otherwise by accident (another BLAS or processor), which is
%   all it is for; the servers that send digests have authenticated.

head = sprintf('%s %s;', class(value), sprintf('%d ', size(value)));
if isnumeric(value) || islogical(value) || ischar(value)
  if ~isreal(value)
    value = [real(value(:)); imag(value(:))];
  end
  if islogical(value) || ischar(value)
    value = uint16(value);
  end
  % In pieces of 1 MB: a char copy of all its bytes at once would double the memory a large
  % value takes, for the time of the digest, and a piece that stays in the cache is digested
  % faster (28 ms for 24 MB here, 41 ms in pieces of 8 MB).
  step = 2^20 / numel(typecast(zeros(1, class(value)), 'uint8'));
  parts = cell(1, ceil(numel(value) / step));
  for p = 1:numel(parts)
    piece = value((p - 1) * step + 1:min(p * step, end));
    parts{p} = hash('md4', reshape(typecast(piece(:), 'char'), 1, []));
  end
  digest = hash('md4', [head, parts{:}]);
elseif isstruct(value)
  names = fieldnames(value);
  parts = cellfun(@value_digest, struct2cell(value(:)), 'UniformOutput', false);
  digest = hash('md4', [head, sprintf('%s,', names{:}), parts{:}]);
elseif iscell(value)
  parts = cellfun(@value_digest, value(:), 'UniformOutput', false);
  digest = hash('md4', [head, parts{:}]);
else
  error('value_digest:class', 'value_digest: no digest of a value of class %s', class(value));
end
end
