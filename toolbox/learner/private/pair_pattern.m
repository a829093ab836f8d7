function P = pair_pattern(m, b, side)
%PAIR_PATTERN The pair matrix of a block of B points placed after M candidates.
%   P = PAIR_PATTERN(M, B, SIDE) pairs every one of the B points, columns
%   M + 1 to M + B, with every candidate, columns 1 to M: column
%   (q - 1) * M + r of P pairs point q with candidate r, the point first
%   (SIDE 'first') or second (SIDE 'second').

block = repelem(m + (1:b), m);
candidate = (1:m)';
candidate = reshape(candidate(:, ones(1, b)), 1, []);
if strcmp(side, 'first')
  P = [block; candidate];
else
  P = [candidate; block];
end
end
