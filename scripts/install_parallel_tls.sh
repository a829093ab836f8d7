#!/usr/bin/env bash
# Octave's parallel package with TLS and SRP authentication, for the learner's cluster option:
#   scripts/install_parallel_tls.sh [PREFIX]
# Debian 12's binary octave-parallel (4.0.1-6) was built without GnuTLS: its pconnect and pserver
# say 'TLS not available', and a cluster without authentication is not something the learner
# connects to. This builds Debian's source of the installed version, with GnuTLS, as an Octave
# package in PREFIX (default /usr/local/share/octave/parallel-tls), with a package list of its
# own, PREFIX/octave_packages; Debian's files stay as they are. An Octave session (a client, or
# the server's, through the server user's ~/.octaverc) uses it with
#   pkg ('local_list', 'PREFIX/octave_packages'); pkg load parallel
# Nothing is done where PREFIX holds a build that has TLS. Needs root (apt-get source; a deb-src
# entry for the system's Debian release is added when there is none), libgnutls28-dev and
# pkg-config (scripts/install_dependencies.sh cluster installs both, and calls this).
set -euo pipefail

prefix=${1:-/usr/local/share/octave/parallel-tls}
list=$prefix/octave_packages

has_tls() {
  [ -f "$list" ] && octave-cli --no-init-file --no-history --quiet --eval \
    "pkg ('local_list', '$list'); pkg load parallel; exit (exist ('parallel_generate_srp_data') == 0)" \
    >/dev/null 2>&1
}

if has_tls; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: run as root (apt-get source, and writing $prefix)" >&2
  exit 1
fi
version=$(dpkg-query -W -f='${Version}' octave-parallel)
for program in pkg-config mkoctfile; do
  if ! command -v "$program" >/dev/null; then
    echo "$0: $program is missing (scripts/install_dependencies.sh cluster)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt-get's download user must be able to write there.
chmod 755 "$work"
cd "$work"
if ! apt-get source --download-only "octave-parallel=$version" >/dev/null 2>&1; then
  # No source entries yet: the system's release, main only, from the mirror its binaries come
  # from.
  . /etc/os-release
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  if [ -z "$mirror" ]; then
    mirror=$(awk '$1 == "deb" { print ($2 ~ /^\[/ ? $3 : $2); exit }' /etc/apt/sources.list \
      2>/dev/null)
  fi
  if [ -z "$mirror" ]; then
    echo "$0: no Debian mirror found in the apt sources for its source package" >&2
    exit 1
  fi
  cat >/etc/apt/sources.list.d/octave-parallel-source.sources <<EOF
Types: deb-src
URIs: $mirror
Suites: $VERSION_CODENAME
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -q
  apt-get source --download-only "octave-parallel=$version"
fi
dpkg-source -x ./*.dsc source >/dev/null
# Debian's patches touch configure.ac and Makefile.in after their generated files; with every
# file of one time, make regenerates nothing (the autotools are not needed).
find source -exec touch -h -d '2000-01-01 00:00:00' {} +
name=parallel-${version%%-*}
mv source "$name"
tar czf "$name.tar.gz" --exclude="$name/debian" --exclude="$name/.pc" "$name"
rm -rf "$prefix"
mkdir -p "$prefix"
MAKEFLAGS=-j$(nproc) octave-cli --no-init-file --no-history --quiet --eval \
  "pkg ('prefix', '$prefix', '$prefix'); pkg ('local_list', '$list'); pkg ('install', '-local', '-nodeps', '$name.tar.gz')"
chmod -R a+rX "$prefix"
if ! has_tls; then
  echo "$0: the parallel package built in $prefix has no TLS (is libgnutls28-dev installed?)" >&2
  exit 1
fi
echo "Octave's parallel package with TLS: $prefix (package list $list)"
