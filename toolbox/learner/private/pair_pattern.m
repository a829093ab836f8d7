function P = pair_pattern(m, b)
%PAIR_PATTERN The pair matrix of a block of B queries placed after M candidates.
%   P = PAIR_PATTERN(M, B) pairs every one of the B queries, columns M + 1
%   to M + B, with every candidate, columns 1 to M, the candidate first:
%   column (q - 1) * M + r of P pairs query q with candidate r.

P = [repmat(1:m, 1, b); reshape(repmat(m + (1:b), m, 1), 1, [])];
end
