function print = learner_fingerprint(folder)
%LEARNER_FINGERPRINT A digest of the learner in FOLDER and of the kernels it calls.
%   PRINT = LEARNER_FINGERPRINT(FOLDER) is the MD5 digest (32 hexadecimal
%   digits) of the function files of FOLDER and its private folder, in name
%   order, a kernel's compiled file taking the place of its help text (the
%   one beside it, else the one the path finds). Two machines with the same
%   build give the same digest (the servers of a cluster must: RUN_BLOCKS);
%   the files' dates and places do not enter it. Octave only (hash).

files = {};
for entry = reshape(dir(fullfile(folder, '*.m')), 1, [])
  [~, name] = fileparts(entry.name);
  file = fullfile(folder, entry.name);
  compiled = fullfile(folder, [name '.' mexext()]);
  found = which(name);
  if exist(compiled, 'file')
    file = compiled;
  elseif numel(found) > numel(mexext()) && strcmp(found(end - numel(mexext()) + 1:end), mexext())
    file = found;
  end
  files{end + 1} = file; %#ok<AGROW>
end
for entry = reshape(dir(fullfile(folder, 'private', '*.m')), 1, [])
  files{end + 1} = fullfile(folder, 'private', entry.name); %#ok<AGROW>
end
parts = cell(1, numel(files));
for f = 1:numel(files)
  fid = fopen(files{f}, 'r');
  if fid < 0
    parts{f} = ['missing ' files{f}];
    continue
  end
  parts{f} = char(reshape(fread(fid, Inf, '*uint8'), 1, []));
  fclose(fid);
end
print = hash('md5', [parts{:}]);
end
