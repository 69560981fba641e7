#!/bin/sh
# Rotulix's benchmarks, run by hand (never part of `make test`):
#
#   sh bench/run.sh [--build DIR] [--work DIR] [--runs R] [--sizes 1000,10000] ...
#
# Needs the built program (build/rotulix, build/listazip.bat and the
# extractors in build/libexec/rotulix/: `make build`). Installs what the
# benchmark itself needs when it is missing and it runs as root (Debian
# packages: python3, zip, arj, unzip, a C compiler); otherwise it says what
# is missing. Every option: `sh bench/run.sh --help`.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

need=""
command -v python3 >/dev/null 2>&1 || need="$need python3"
command -v zip >/dev/null 2>&1 || need="$need zip"
command -v unzip >/dev/null 2>&1 || need="$need unzip"
command -v arj >/dev/null 2>&1 || need="$need arj"
command -v cc >/dev/null 2>&1 || need="$need gcc"
if [ -n "$need" ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "bench: installing$need"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $need </dev/null
  else
    echo "bench: missing:$need (Debian: apt-get install$need)" >&2
    exit 2
  fi
fi

# Debian's own interpreter when there is one: a version manager's shim on
# the PATH would add its own start to nothing we measure, but may lack modules.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
exec "$py" "$here/bench.py" "$@"
