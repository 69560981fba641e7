#!/bin/sh
# Installs the Debian packages of the given lists (default: scripts/packages.txt,
# what the build and the tests need) that are not installed yet, with
# apt-get: as root directly, otherwise through sudo when sudo needs no
# password. It never asks. When it cannot install, it names the missing
# packages and the command that installs them, and fails. A package named
# with an architecture (`libarchive-dev:arm64`) makes it add that foreign
# architecture to dpkg first, when dpkg does not have it yet.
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
# The foreign architectures the missing packages name and dpkg lacks.
arches=""
for pkg in $missing; do
  case $pkg in
    *:*)
      arch=${pkg##*:}
      if [ "$arch" != "$(dpkg --print-architecture)" ] &&
         ! dpkg --print-foreign-architectures | grep -qx "$arch" &&
         ! echo "$arches" | grep -qw "$arch"; then
        arches="$arches $arch"
      fi
      ;;
  esac
done
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo="sudo -n"
else
  echo "setup: these Debian packages are missing:$missing" >&2
  echo "setup: install them as root, then run make again:" >&2
  if [ -n "$arches" ]; then
    for arch in $arches; do echo "  dpkg --add-architecture $arch" >&2; done
    echo "  apt-get update" >&2
  fi
  echo "  apt-get install --no-install-recommends$missing" >&2
  exit 1
fi
echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
for arch in $arches; do
  echo "setup: adding the $arch architecture to dpkg"
  $sudo dpkg --add-architecture "$arch"
done
$sudo apt-get update -qq </dev/null
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing </dev/null
