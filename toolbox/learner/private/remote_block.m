function [block, held] = remote_block(text, held, fresh, names)
%REMOTE_BLOCK A block function made again on a server of a cluster, from its text and values.
%   [BLOCK, HELD] = REMOTE_BLOCK(TEXT, HELD, FRESH, NAMES) makes the anonymous
%   function of text TEXT (as FUNCTIONS gives it) whose variables NAMES hold
%   the values of the struct FRESH where it has them, else those of HELD (the
%   values this server kept from the calls before, by name), and returns HELD
%   with FRESH's values in it, which the server keeps for the next call
%   (RUN_BLOCKS sends a value only where it changed).

for name = reshape(fieldnames(fresh), 1, [])
  held.(name{1}) = fresh.(name{1});
end
kernels_values__ = struct();
for i = 1:numel(names)
  kernels_values__.(names{i}) = held.(names{i});
end
block = made(text, kernels_values__);
end

function kernels_block__ = made(kernels_text__, kernels_values__)
% The function of text KERNELS_TEXT__ made where its variables hold KERNELS_VALUES__ (the names
% here are none of theirs).
for kernels_name__ = reshape(fieldnames(kernels_values__), 1, [])
  eval([kernels_name__{1} ' = kernels_values__.(kernels_name__{1});']);
end
kernels_block__ = eval(kernels_text__);
end
