#!/usr/bin/env bash
# The learner's searches over a cluster of parallel-package servers, each a host of its own: a
# network namespace with its own address on a bridge that lives in one more namespace (made
# here, with a private /24 that exists only inside them), the client in a namespace of its own
# on the same bridge, so that nothing crosses the machine's own interfaces. The servers
# authenticate their clients with TLS-SRP (data made here); each runs as an unprivileged user
# with the kernels' folder on its path. cluster_test.m, run in the client's namespace, checks
# the results against one process and the failures (wrong credentials, a server killed during
# a run). Everything started here is stopped at the end, on failure, and, by a watcher of its
# own, when this script is killed.
#   run_cluster_test.sh BUILD_FOLDER [SERVERS]
# BUILD_FOLDER/octave holds the kernels and the learner; SERVERS is 2 or more (default 3). The
# parallel package with TLS is read from PARALLEL_TLS_LIST (default
# /usr/local/share/octave/parallel-tls/octave_packages; scripts/install_parallel_tls.sh).
# Without root or network namespaces it prints 'skipped' and exits 77.
# For measurements (benchmarks/octave/cluster_speedup.m) on the same hosts:
#   KERNELS_CLUSTER_RUN      an Octave file the client runs instead of cluster_test.m
#   KERNELS_CLUSTER_CPUS     cores, the client's first, then one for each server (taskset)
#   KERNELS_CLUSTER_TIMEOUT  seconds the client may take (default 60)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_folder=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
servers=${2:-3}
package_list=${PARALLEL_TLS_LIST:-/usr/local/share/octave/parallel-tls/octave_packages}
client_run=${KERNELS_CLUSTER_RUN:-$here/cluster_test.m}
read -r -a cpus <<<"${KERNELS_CLUSTER_CPUS:-}"
client_timeout=${KERNELS_CLUSTER_TIMEOUT:-60}
# The command that pins the client (i = 0) or server i to its core, where cores are given.
pinned() {
  if [ ${#cpus[@]} -gt "$1" ]; then
    echo "taskset -c ${cpus[$1]}"
  fi
}
octave=${KERNELS_OCTAVE_CLI:-$(command -v octave-cli)}

if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null || ! command -v setpriv >/dev/null; then
  echo "skipped: the cluster test needs root, ip (iproute2) and setpriv for its network namespaces"
  exit 77
fi
if [ ! -d "$build/octave" ]; then
  echo "run_cluster_test.sh: no kernels in $build/octave" >&2
  exit 2
fi
if ! "$octave" --no-init-file --no-history --quiet --eval \
  "pkg ('local_list', '$package_list'); pkg load parallel; exit (exist ('parallel_generate_srp_data') == 0)" \
  >/dev/null 2>&1; then
  echo "run_cluster_test.sh: no parallel package with TLS at $package_list" >&2
  echo "  (Debian's octave-parallel has none; scripts/install_parallel_tls.sh builds one)" >&2
  exit 1
fi

# Names unique to this run: two runs at once (ctest -j) share nothing.
tag=kc$$
hub=$tag-hub
client=$tag-client
hosts=()
for s in $(seq 1 "$servers"); do
  hosts+=("$tag-s$s")
done
subnet=10.213.77
work=$(mktemp -d /tmp/kernels-cluster.XXXXXX)

# Stops every process in the namespaces, deletes them and the files of the run. Safe to call
# more than once, and from the watcher after this script is gone.
cat >"$work/cleanup.sh" <<EOF
#!/usr/bin/env bash
for ns in $client ${hosts[*]} $hub; do
  if ip netns list | grep -qw "\$ns"; then
    pids=\$(ip netns pids "\$ns" 2>/dev/null || true)
    [ -n "\$pids" ] && kill -9 \$pids 2>/dev/null || true
    ip netns delete "\$ns" 2>/dev/null || true
  fi
  rm -rf "/etc/netns/\$ns"
done
for host in ${hosts[*]}; do
  rm -f /tmp/.octave-\$host.pid /tmp/octave_error-\$host.* /tmp/octave_error-\${host}_*
done
rm -rf "$work"
EOF
chmod +x "$work/cleanup.sh"
cp "$work/cleanup.sh" "/tmp/$tag-cleanup.sh"
# The watcher, outside this script's process group: once this script is gone (even by
# SIGKILL; a zombie counts as gone), it cleans up, and so it does two minutes after the client's
# time is up, if this script is still there then.
ticks=$(((client_timeout + 120) * 10))
setsid bash -c "for i in \$(seq $ticks); do grep -qs '^State:[[:space:]]*[^Z]' /proc/$$/status \
  || break; sleep 0.1; done; bash /tmp/$tag-cleanup.sh; rm -f /tmp/$tag-cleanup.sh" \
  </dev/null >/dev/null 2>&1 &
watcher=$!
finish() {
  status=$?
  bash "/tmp/$tag-cleanup.sh"
  rm -f "/tmp/$tag-cleanup.sh"
  kill "$watcher" 2>/dev/null || true
  exit $status
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

if ! ip netns add "$hub" 2>/dev/null; then
  echo "skipped: network namespaces cannot be made here (ip netns add failed)"
  exit 77
fi

# The hosts: eth0 in each namespace, its peer on the hub's bridge.
ip -n "$hub" link add br0 type bridge
ip -n "$hub" link set br0 up
ip -n "$hub" link set lo up
add_host() {
  local ns=$1 address=$2 port=$3
  ip netns add "$ns"
  ip -n "$hub" link add "$port" type veth peer name eth0 netns "$ns"
  ip -n "$hub" link set "$port" master br0 up
  ip -n "$ns" link set lo up
  ip -n "$ns" addr add "$address/24" dev eth0
  ip -n "$ns" link set eth0 up
}
addresses=()
for s in $(seq 1 "$servers"); do
  addresses+=("$subnet.$((s + 1))")
  add_host "${hosts[s - 1]}" "${addresses[s - 1]}" "p$s"
done
add_host "$client" "$subnet.100" pc
# The hosts' names, in each namespace's own /etc/hosts (ip netns exec mounts /etc/netns/NS/*
# over /etc): the servers look up the names of their peers. No name server is asked.
for ns in "$client" "${hosts[@]}"; do
  mkdir -p "/etc/netns/$ns"
  {
    echo "127.0.0.1 localhost"
    for s in $(seq 1 "$servers"); do
      echo "${addresses[s - 1]} ${hosts[s - 1]}"
    done
    echo "$subnet.100 $client"
  } >"/etc/netns/$ns/hosts"
  : >"/etc/netns/$ns/resolv.conf"
done

# The authentication data: the servers' and a client's, and a second client's with another
# password (refused). The passwords are drawn here (the package's own random ones sometimes
# give no verifier).
mkdir -p "$work/good" "$work/wrong"
for set in good wrong; do
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  echo "$password" | setsid -w "$octave" --no-init-file --no-history --quiet --eval \
    "pkg ('local_list', '$package_list'); pkg load parallel; pkg ('prefix', '$work/$set', '$work/$set'); parallel_generate_srp_data ('kernels')" \
    >/dev/null 2>&1
done

# Each server as user nobody, in its own UTS namespace (the package names its pid and log files
# after the host name), with the kernels and the learner on its path (OCTAVE_PATH, inherited by
# the Octave session the server starts for each client) and the parallel package with TLS in
# its package list (its ~/.octaverc: those sessions run 'pkg load parallel'). The server program
# is started as pserver starts it (pserver itself takes no options in this version).
server_program=$(dirname "$package_list")/parallel-4.0.1/bin/octave-pserver
cp -r "$build/octave" "$work/kernels"
chmod -R a+rX "$work/kernels"
chmod 755 "$work"
# glibc's allocator as docs/cluster.md says to start servers with, and as the client has it
# here too: its heap keeps what a block frees, instead of giving it back to the system and
# taking it again (a page fault for each page).
tunables=glibc.malloc.mmap_threshold=1073741824:glibc.malloc.trim_threshold=4294967296
# The first server's BLAS rounds otherwise than the client's (its kernels for an older
# processor), as on a cluster of mixed machines, when the test runs (not the measurements).
odd_blas=()
if [ -z "${KERNELS_CLUSTER_RUN:-}" ]; then
  odd_blas=(OPENBLAS_CORETYPE=Nehalem)
fi
for s in $(seq 1 "$servers"); do
  host=${hosts[s - 1]}
  home=$work/home-$s
  blas=()
  if [ "$s" -eq 1 ]; then
    blas=("${odd_blas[@]}")
  fi
  mkdir -p "$home"
  cp "$work/good/parallel-srp-data/server/passwd" "$work/good/parallel-srp-data/server/passwd.conf" \
    "$home/"
  echo "pkg ('local_list', '$package_list');" >"$home/.octaverc"
  chown -R nobody:nogroup "$home"
  chmod 700 "$home"
  ip netns exec "$host" unshare --uts sh -c "hostname $host && exec setpriv --reuid=nobody \
    --regid=nogroup --clear-groups env -i HOME=$home PATH=/usr/bin:/bin \
    OCTAVE_PATH=$work/kernels OPENBLAS_NUM_THREADS=1 GLIBC_TUNABLES=$tunables ${blas[*]} \
    $(pinned "$s") $server_program \
    --octave-binary=$octave --auth-file=$home/passwd" \
    </dev/null >"$work/server-$s.log" 2>&1
done
# Their output, where something fails.
server_logs() {
  for host in "${hosts[@]}"; do
    echo "== $host"
    cat "/tmp/octave_error-$host".* "/tmp/octave_error-${host}"_* 2>/dev/null || true
  done
}
for s in $(seq 1 "$servers"); do
  deadline=$((SECONDS + 20))
  until ip netns exec "${hosts[s - 1]}" ss -ltn | grep -q ':12502 '; do
    if [ $SECONDS -ge $deadline ]; then
      echo "server $s does not listen; its output:" >&2
      cat "$work/server-$s.log" >&2
      exit 1
    fi
    sleep 0.1
  done
done

# The client, as root in its namespace; at most a minute (by default).
export KERNELS_CLUSTER_HOSTS="${hosts[*]}"
export KERNELS_CLUSTER_GOOD="$work/good/parallel-srp-data/client/user_passwd"
export KERNELS_CLUSTER_WRONG="$work/wrong/parallel-srp-data/client/user_passwd"
# The server killed during a run, and the one stopped during a run of the others.
export KERNELS_CLUSTER_VICTIMS="${hosts[servers - 1]} ${hosts[servers - 2]}"
export KERNELS_CLUSTER_PACKAGES="$package_list"
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}$tunables"
cd "$work"
if ! timeout -k 5 "$client_timeout" ip netns exec "$client" $(pinned 0) "$octave" \
  --no-init-file --no-history --quiet --eval \
  "addpath ('$build/octave', '$source_folder/examples'); source ('$client_run')"; then
  echo "the servers' output:"
  server_logs
  exit 1
fi
