function opts = learner_options(caller, rules, args)
%LEARNER_OPTIONS Options of the learner's functions: defaults, names, checks.
%
%   OPTS = LEARNER_OPTIONS(CALLER, RULES, ARGS) reads ARGS, the trailing
%   arguments of the function CALLER (a cell: nothing, one scalar struct,
%   name-value pairs, or a struct followed by pairs; the names in any case, a
%   later value overriding an earlier one), as LEARN_METRIC, KNN_ACCURACY and
%   the demos take them, and
%   gives the struct OPTS of every option. RULES is an N x 3 cell, one row per
%   option: its name, its default and the rule its value must meet:
%      'count'      a whole number >= 1
%      'count0'     a whole number >= 0
%      'positive'   a finite number > 0
%      'nonnegative'  a finite number >= 0
%      'weight'     a number in (0, 1]
%      'flag'       true or false (or 1 or 0)
%      'positions'  a vector of whole numbers >= 1 (or [])
%      'struct'     a scalar struct
%      'any'        anything (checked by CALLER)
%      a cell of words: one of them (in any case), returned in lower case
%   A rule with a leading '?' ('?flag') also takes [], for a value the function
%   chooses itself.
%   A value that breaks its rule raises CALLER:invalidOption, an unknown name
%   CALLER:unknownOption, malformed ARGS CALLER:options.
%
%   Example (options of a function of your own, called as f(x, 'k', 5)):
%      function y = f(x, varargin)
%        opts = learner_options('f', {'k', 3, 'count'; 'verbose', false, 'flag'}, varargin);
%
%   See also LEARN_METRIC.

if ~(ischar(caller) && iscell(rules) && size(rules, 2) == 3 && iscellstr(rules(:, 1)) && ...
     iscell(args))
  error('learner_options:usage', ['learner_options: CALLER is a name, RULES an N x 3 cell of ', ...
                                  'names, defaults and rules, ARGS a cell of arguments']);
end
opts = cell2struct(rules(:, 2), rules(:, 1), 1);
names = {};
values = {};
if ~isempty(args) && isstruct(args{1})
  if ~isscalar(args{1})
    error([caller ':options'], ...
          '%s: OPTIONS is a %s struct array; pass one struct (or name-value pairs)', caller, ...
          size_text(args{1}));
  end
  names = fieldnames(args{1})';
  values = struct2cell(args{1})';
  args(1) = [];
end
if mod(numel(args), 2) ~= 0 || ~all(cellfun(@(a) ischar(a) && isrow(a), args(1:2:end)))
  error([caller ':options'], ...
        '%s: options are a struct or name-value pairs (a name, then its value)', caller);
end
names = [names, args(1:2:end)];
values = [values, args(2:2:end)];
for i = 1:numel(names)
  row = find(strcmpi(rules(:, 1), names{i}), 1);
  if isempty(row)
    error([caller ':unknownOption'], '%s: unknown option %s (options: %s)', caller, ...
          names{i}, strjoin(rules(:, 1)', ', '));
  end
  name = rules{row, 1};
  opts.(name) = checked(caller, name, values{i}, rules{row, 3});
end
end

function value = checked(caller, name, value, rule)
% The value if it meets its rule, as the learner uses it; otherwise an error that says what
% the option takes.
if ischar(rule) && strncmp(rule, '?', 1)
  if isempty(value) && (isnumeric(value) || islogical(value))
    value = [];
    return
  end
  rule = rule(2:end);
end
real_number = @(v) isnumeric(v) && isreal(v) && ~issparse(v);
whole = @(v) real_number(v) && all(isfinite(v(:))) && all(v(:) == round(v(:)));
if iscell(rule)
  if ischar(value) && isrow(value) && any(strcmpi(rule, value))
    value = lower(value);
    return
  end
  fail(caller, name, value, ['one of ' strjoin(strcat('''', rule, ''''), ', ')]);
end
switch rule
  case 'count'
    ok = isscalar(value) && whole(value) && value >= 1;
    wanted = 'a whole number of at least 1';
  case 'count0'
    ok = isscalar(value) && whole(value) && value >= 0;
    wanted = 'a whole number of at least 0';
  case 'positive'
    ok = isscalar(value) && real_number(value) && isfinite(value) && value > 0;
    wanted = 'a finite number above 0';
  case 'nonnegative'
    ok = isscalar(value) && real_number(value) && isfinite(value) && value >= 0;
    wanted = 'a finite number of at least 0';
  case 'weight'
    ok = isscalar(value) && real_number(value) && value > 0 && value <= 1;
    wanted = 'a number above 0 and at most 1';
  case 'flag'
    ok = isscalar(value) && (islogical(value) || (real_number(value) && any(value == [0 1])));
    wanted = 'true or false';
    if ok
      value = logical(value);
    end
  case 'positions'
    ok = (isempty(value) && (real_number(value) || islogical(value))) || ...
         (isvector(value) && whole(value) && all(value >= 1));
    wanted = 'a vector of whole numbers of at least 1';
  case 'struct'
    ok = isstruct(value) && isscalar(value);
    wanted = 'a scalar struct';
  otherwise
    ok = true;
end
if ~ok
  fail(caller, name, value, wanted);
end
if real_number(value)
  value = double(value);
end
end

function fail(caller, name, value, wanted)
error([caller ':invalidOption'], '%s: option %s must be %s (it is %s)', caller, name, ...
      wanted, value_text(value));
end

function text = value_text(value)
% A short description of a value for a message.
if ischar(value) && isrow(value)
  text = ['''' value ''''];
elseif (isnumeric(value) || islogical(value)) && isscalar(value)
  text = num2str(value);
  if ~isreal(value)
    text = ['complex ' text];
  end
else
  text = sprintf('a %s %s', size_text(value), class(value));
end
end

function text = size_text(value)
text = strjoin(arrayfun(@num2str, size(value), 'UniformOutput', false), ' x ');
end
