function digest = value_digest(value)
%VALUE_DIGEST A digest of a value's every bit, for telling two copies of it apart.
%   DIGEST = VALUE_DIGEST(VALUE) is the MD5 digest (32 hexadecimal digits) of
%   VALUE's class, size and bits: of each element of a numeric, logical or
%   char array (real and imaginary parts), and of the field names and values
%   of a struct or the elements of a cell, recursively. Values that differ
%   in a bit (a rounding, the sign of a zero, a NaN's payload) have other
%   digests. Values of other classes raise value_digest:class.

head = sprintf('%s %s;', class(value), sprintf('%d ', size(value)));
if isnumeric(value) || islogical(value) || ischar(value)
  if ~isreal(value)
    value = [real(value(:)); imag(value(:))];
  end
  if islogical(value) || ischar(value)
    value = uint16(value);
  end
  % In pieces of 8 MB: a char copy of all its bytes at once would double the memory a large
  % value takes, for the time of the digest.
  step = 2^23 / numel(typecast(zeros(1, class(value)), 'uint8'));
  parts = cell(1, ceil(numel(value) / step));
  for p = 1:numel(parts)
    piece = value((p - 1) * step + 1:min(p * step, end));
    parts{p} = hash('md5', reshape(typecast(piece(:), 'char'), 1, []));
  end
  digest = hash('md5', [head, parts{:}]);
elseif isstruct(value)
  names = fieldnames(value);
  parts = cellfun(@value_digest, struct2cell(value(:)), 'UniformOutput', false);
  digest = hash('md5', [head, sprintf('%s,', names{:}), parts{:}]);
elseif iscell(value)
  parts = cellfun(@value_digest, value(:), 'UniformOutput', false);
  digest = hash('md5', [head, parts{:}]);
else
  error('value_digest:class', 'value_digest: no digest of a value of class %s', class(value));
end
end
