function post_install(desc)
% Run by pkg install once the package is in place. pkg puts the compiled kernels (.mex) in a
% folder of their own and the .m files in the package folder; but Octave reads the help of a
% MEX file only from the .m file of the same name in the MEX file's folder, and of two
% functions of one name in different folders the one earlier on the path runs. So each
% kernel's help text moves beside its MEX file, where the MEX file runs and the .m file gives
% the help, and Contents.m is copied there (help <that folder> lists the kernels); the package
% folder keeps Contents.m.
mex_files = dir(fullfile(desc.archprefix, '*', '*.mex'));
if isempty(mex_files)
  error('post_install: no compiled kernels below %s', desc.archprefix);
end
folder = mex_files(1).folder;
for i = 1:numel(mex_files)
  [~, name] = fileparts(mex_files(i).name);
  help_file = fullfile(desc.dir, [name '.m']);
  if exist(help_file, 'file')
    [moved, message] = movefile(help_file, folder);
    if ~moved
      error('post_install: cannot move %s to %s: %s', help_file, folder, message);
    end
  end
end
copyfile(fullfile(desc.dir, 'Contents.m'), folder);
end
