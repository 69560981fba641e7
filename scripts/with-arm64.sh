#!/bin/sh
# Runs a command in which arm64 programs start as if they were the machine's
# own: an arm64 program that starts another one (Rotulix its extractors, a
# test Rotulix) needs the kernel to hand it to qemu-user, and binfmt_misc is
# not set up for that on these machines. The command runs in a user and
# mount namespace of its own, with a binfmt_misc instance of its own that
# holds qemu-user-static's aarch64 entry. Nothing changes for the rest of
# the machine: the entry and the mount end with the command.
#   sh scripts/with-arm64.sh COMMAND [ARG...]
# Needs Linux 6.7 or later (binfmt_misc in a user namespace) and user
# namespaces allowed. Run as root, the namespace maps uids and gids 0-65535
# onto themselves, so that the command may still give files to another user;
# run as anyone else, the command runs under that user's own uid.
set -eu
entry=/usr/lib/binfmt.d/qemu-aarch64.conf  # qemu-user-static's registration line

if [ "${1:-}" = --inside ]; then
  shift
  # The uid map is written from outside; until it is, nothing may be mounted.
  tries=0
  while [ -z "$(cat /proc/self/uid_map)" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 500 ] || { echo "with-arm64: the user namespace got no uid map" >&2; exit 1; }
    sleep 0.01
  done
  if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
    echo "with-arm64: this kernel gives a user namespace no binfmt_misc of its own (Linux 6.7 and later do)" >&2
    exit 1
  fi
  grep -v '^#' "$entry" >/proc/sys/fs/binfmt_misc/register
  if [ -n "${ROTULIX_ARM64_USER:-}" ]; then
    user=$ROTULIX_ARM64_USER
    unset ROTULIX_ARM64_USER
    # A user namespace inside this one, whose binfmt_misc it shares, in
    # which the command runs under the caller's own uid and gid.
    exec unshare --user --map-user="${user%:*}" --map-group="${user#*:}" -- "$@"
  fi
  exec "$@"
fi

[ $# -gt 0 ] || { echo "usage: with-arm64.sh COMMAND [ARG...]" >&2; exit 2; }
[ -r "$entry" ] || { echo "with-arm64: $entry is missing (Debian's qemu-user-static)" >&2; exit 1; }
script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

if [ "$(id -u)" -ne 0 ]; then
  ROTULIX_ARM64_USER="$(id -u):$(id -g)" exec unshare --user --map-root-user --mount -- sh "$script" --inside "$@"
fi

# As root: once this very process (the exec below keeps its pid) stands in
# its new user namespace, a helper outside maps 0-65535 into it.
self=$$
outside=$(readlink /proc/self/ns/user)
(
  tries=0
  while [ "$(readlink "/proc/$self/ns/user" 2>/dev/null)" = "$outside" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 500 ] || exit 1
    sleep 0.01
  done
  echo "0 0 65536" >"/proc/$self/uid_map"
  echo "0 0 65536" >"/proc/$self/gid_map"
) </dev/null >/dev/null 2>&1 &
exec unshare --user --mount -- sh "$script" --inside "$@"
