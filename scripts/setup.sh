#!/bin/sh
# Installs the Debian packages of the given lists (default: scripts/packages.txt,
# what the build and the tests need) that are not installed yet, with
# apt-get: as root directly, otherwise through sudo when sudo needs no
# password. It never asks. When it cannot install, it names the missing
# packages and the command that installs them, and fails.
#   sh scripts/setup.sh [LIST...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here/packages.txt"
missing=""
for list in "$@"; do
  for pkg in $(grep -v '^#' "$list"); do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing="$missing $pkg"
    fi
  done
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo="sudo -n"
else
  echo "setup: these Debian packages are missing:$missing" >&2
  echo "setup: install them as root, then run make again:" >&2
  echo "  apt-get install --no-install-recommends$missing" >&2
  exit 1
fi
echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing </dev/null
