#!/usr/bin/env bash
# Every deliverable named on the command line must export mexFunction alone, under the symbol
# version node MEX.
set -u
status=0
for file in "$@"; do
  # nm lists the version node itself as an absolute symbol "MEX"; everything else is exported.
  exported=$(nm -D --defined-only "$file" | awk '$2 != "A" { print $3 }')
  if [ "$exported" != "mexFunction@@MEX" ]; then
    echo "$file exports: ${exported:-nothing}" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# deliverables export mexFunction@@MEX alone"
exit $status
