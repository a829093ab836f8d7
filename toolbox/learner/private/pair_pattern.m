function P = pair_pattern(m, b, side)
%PAIR_PATTERN The pair matrix of a block of B points placed after M candidates.
%   P = PAIR_PATTERN(M, B, SIDE) pairs every one of the B points, columns
%   M + 1 to M + B, with every candidate, columns 1 to M: column
%   (q - 1) * M + r of P pairs point q with candidate r, the point first
%   (SIDE 'first') or second (SIDE 'second').

block = reshape(repmat(m + (1:b), m, 1), 1, []);
candidate = repmat(1:m, 1, b);
if strcmp(side, 'first')
  P = [block; candidate];
else
  P = [candidate; block];
end
end
