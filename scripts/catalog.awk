# Reads kernels.list and flags.list for the shell scripts and the Octave package's Makefile:
#   awk -f catalog.awk -v want=names [-v platform=P] kernels.list  the kernels (of platform P)
#   awk -f catalog.awk -v want=sources -v name=K kernels.list      the sources of kernel K
#   awk -f catalog.awk -v want=libraries -v name=K kernels.list    its libraries (- or blas)
#   awk -f catalog.awk -v want=folders kernels.list                the folders of the sources
#   awk -f catalog.awk -v want=flags -v use=U -v holds="linux x86_64" -v root=R flags.list
#                                     the flags of use U whose conditions hold ({root} as R)
# Lines that start with # (after blanks) are notes; a line with too few fields is an error.
BEGIN {
  split(holds, words, " ")
  for (w in words) held[words[w]] = 1
  held["any"] = 1
  status = 0
}
/^[ \t]*(#|$)/ { next }
want == "flags" {
  if (NF < 3) { bad() }
  if ($1 != use) { next }
  n = split($2, conditions, ",")
  for (i = 1; i <= n; i++) if (!(conditions[i] in held)) { next }
  for (i = 3; i <= NF; i++) { flag = $i; gsub(/\{root\}/, root, flag); out = out sep flag; sep = " " }
  next
}
{
  if (NF < 4) { bad() }
  if (want == "names") {
    if (platform == "" || index("," $2 ",", "," platform ",")) print $1
  } else if (want == "sources" && $1 == name) {
    for (i = 4; i <= NF; i++) print $i
  } else if (want == "libraries" && $1 == name) {
    print $3
  } else if (want == "folders") {
    for (i = 4; i <= NF; i++) { folder = $i; sub(/\/[^\/]*$/, "", folder); if (!(folder in seen)) { seen[folder] = 1; print folder } }
  }
}
END {
  if (want == "flags" && !status) print out
  exit status
}
function bad() {
  printf "%s:%d: too few fields: %s\n", FILENAME, FNR, $0 > "/dev/stderr"
  status = 1
  exit 1
}
