function [block, held, digests] = remote_block(text, held, fresh, names)
%REMOTE_BLOCK A block function made again on a server of a cluster, from its text and values.
%   [BLOCK, HELD] = REMOTE_BLOCK(TEXT, HELD, FRESH, NAMES) makes the anonymous
%   function of text TEXT (as FUNCTIONS gives it) whose variables NAMES hold
%   the values of the struct FRESH where it has them, else those of HELD (the
%   values this server kept from the calls before, by name), and returns HELD
%   with FRESH's values in it, which the server keeps for the next call
%   (RUN_BLOCKS sends a value only where it changed). A value
%   struct('kernels_held_', NAME2) of FRESH stands for the value HELD.(NAME2)
%   (the server holds it under another name: one copy serves both).
%   [BLOCK, HELD, DIGESTS] = REMOTE_BLOCK(...) also makes here the values
%   that FRESH.kernels_made_ describes, in its order (RUN_BLOCKS): each
%   element the value NAME = MAKE(INPUTS{:}), an input
%   struct('kernels_held_', NAME2) standing for the value HELD.(NAME2) (one
%   made before it among them); DIGESTS.(NAME) is the VALUE_DIGEST of each
%   value made that is CHECKED, for the client to compare with its own.

digests = struct();
made = struct('name', {}, 'make', {}, 'inputs', {}, 'checked', {});
if isfield(fresh, 'kernels_made_')
  made = fresh.kernels_made_;
  fresh = rmfield(fresh, 'kernels_made_');
end
for name = reshape(fieldnames(fresh), 1, [])
  held.(name{1}) = held_value(held, fresh.(name{1}));
end
for m = 1:numel(made)
  inputs = made(m).inputs;
  for a = 1:numel(inputs)
    inputs{a} = held_value(held, inputs{a});
  end
  name = made(m).name;
  held.(name) = feval(made(m).make, inputs{:});
  if made(m).checked
    digests.(name) = value_digest(held.(name));
  end
end
kernels_values__ = struct();
for i = 1:numel(names)
  kernels_values__.(names{i}) = held.(names{i});
end
block = made_block(text, kernels_values__);
end

function value = held_value(held, value)
% VALUE, or the value of HELD it names (struct('kernels_held_', NAME)).
if isstruct(value) && isequal(fieldnames(value), {'kernels_held_'})
  value = held.(value.kernels_held_);
end
end

function kernels_block__ = made_block(kernels_text__, kernels_values__)
% The function of text KERNELS_TEXT__ made where its variables hold KERNELS_VALUES__ (the names
% here are none of theirs).
for kernels_name__ = reshape(fieldnames(kernels_values__), 1, [])
  eval([kernels_name__{1} ' = kernels_values__.(kernels_name__{1});']);
end
kernels_block__ = eval(kernels_text__);
end
