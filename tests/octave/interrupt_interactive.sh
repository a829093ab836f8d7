#!/usr/bin/env bash
# Ctrl-C at the prompt of an interactive octave-cli: a call of triplet_rank1_sum that would run
# for over a minute gets SIGINT after half a second. Octave must print the kernel's error within
# a second of the signal and come back to its prompt, where the next statements run and the
# kernel's next call is right.
#   interrupt_interactive.sh OCTAVE_CLI KERNEL_FOLDER
set -euo pipefail
octave=$1
kernels=$2
work=$(mktemp -d)
trap 'exec 7>&- 2>/dev/null || true; kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$octave" -i --no-init-file --no-history <"$work/in" >"$work/out" 2>&1 &
pid=$!
exec 7>"$work/in"

# Waits up to $2 seconds for the text $1 in Octave's output.
wait_for() {
  local deadline=$((SECONDS + $2))
  until grep -qF "$1" "$work/out"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "no \"$1\" from octave-cli; its output:"
      cat "$work/out"
      return 1
    fi
    sleep 0.01
  done
}

echo "addpath('$kernels'); X = rand(300, 1000); T = randi(1000, 3, 1e7); w = rand(1e7, 1); disp('ready')" >&7
wait_for ready 60
echo "S = triplet_rank1_sum(X, T, w); disp('completed')" >&7
sleep 0.5
kill -INT "$pid"
signalled=$(date +%s%N)
wait_for "Interrupted." 5
returned=$(date +%s%N)
echo "disp('alive'); disp(triplet_rank1_sum([0 1; 0 1], [1; 2; 1], 2))" >&7
wait_for "alive" 5
wait_for "  -2  -2  -2  -2" 5
echo "exit" >&7
wait "$pid"
milliseconds=$(((returned - signalled) / 1000000))
grep -F "Interrupted." "$work/out"
echo "the error came $milliseconds ms after the signal"
if grep -qF completed "$work/out" || [ "$milliseconds" -ge 1000 ]; then
  echo "1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
