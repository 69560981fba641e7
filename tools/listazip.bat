#!/bin/sh
# listazip.bat: Rotulix's list command. Writes listazip.dat in the current
# directory: the regular files whose names end in .zip, .arj or .rar in any
# case, sorted in byte order, one a line with CR LF, each name the bytes it
# has on disk. Names that a list file cannot carry (holding CR, LF or 0x1A)
# are left out and named on standard error. Symlinks, folders and other
# kinds of file are not listed.
set -u
LC_ALL=C
export LC_ALL

cr=$(printf '\r')
found=$(mktemp "${TMPDIR:-/tmp}/listazip.XXXXXX") || exit 1
list=""
cleanup() { rm -f "$found" ${list:+"$list"}; }
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# One pass over the directory, names ended by NUL so that any byte survives.
find . -mindepth 1 -maxdepth 1 -type f \
  \( -iname '*.zip' -o -iname '*.arj' -o -iname '*.rar' \) -printf '%P\0' >"$found" || exit 1

# Names the list file cannot carry, shown with the bytes spelled out.
grep -zaP '[\r\n\x1a]' "$found" |
  sed -z 's/\r/\\r/g; s/\n/\\n/g; s/\x1a/\\x1a/g' |
  tr '\0' '\n' |
  sed 's/^/listazip.bat: left out, its name holds CR, LF or 0x1A: /' >&2

# The list is written beside its final name and renamed over it, so an
# uploaded link named listazip.dat is replaced, never followed.
list=$(mktemp ./listazip.dat.XXXXXX) || exit 1
grep -zavP '[\r\n\x1a]' "$found" | sort -z | tr '\0' '\n' | sed "s/\$/$cr/" >"$list" || exit 1
chmod 644 "$list" && mv -fT "$list" listazip.dat || exit 1
list=""
