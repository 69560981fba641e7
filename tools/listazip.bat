#!/bin/sh
# listazip.bat: Rotulix's list command. Writes listazip.dat in the current
# directory: the regular files, and the links that lead to regular files,
# whose names end in .zip, .arj or .rar in any case, sorted in byte order,
# one a line with CR LF, each name the bytes it has on disk. Names that a
# list file cannot carry (holding CR, LF or 0x1A) are left out and named on
# standard error, control bytes shown as \xHH. Folders and other kinds of
# file are not listed.
#
# An old listazip.dat goes first, so that a list left by a run that was cut
# short is never read again; when no archive is found, no list file is left,
# and Rotulix says so. When the list cannot be written, this says why on
# standard error, leaves no list file and exits 1.
set -u
LC_ALL=C
export LC_ALL

me=listazip.bat
cr=$(printf '\r')
found=""
list=""
cleanup() { rm -f ${found:+"$found"} ${list:+"$list"}; }
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail() {
  echo "$me: cannot write listazip.dat: $1" >&2
  exit 1
}

# rm never follows a link of that name; a folder of that name stays, and
# no list can be written then.
rm -f listazip.dat 2>/dev/null
if [ -e listazip.dat ] || [ -L listazip.dat ]; then
  fail "something that is not a file has its name"
fi

found=$(mktemp "${TMPDIR:-/tmp}/listazip.XXXXXX") || fail "no room for a temporary file"

# One pass over the directory, names ended by NUL so that any byte
# survives; -L makes -type f look at what a link leads to.
find -L . -mindepth 1 -maxdepth 1 -type f \
  \( -iname '*.zip' -o -iname '*.arj' -o -iname '*.rar' \) -printf '%P\0' >"$found" 2>/dev/null

# Names the list file cannot carry, on standard error with every control
# byte (below 0x20, and 0x7F) shown as \x and two hex digits, so that a name
# an uploader chose never drives the terminal the message reaches.
visible=""
for n in $(seq 1 31) 127; do
  h=$(printf '%02x' "$n")
  visible="$visible s/\\x$h/\\\\x$h/g;"
done
grep -zaP '[\r\n\x1a]' "$found" |
  sed -z "$visible" |
  tr '\0' '\n' |
  sed "s/^/$me: left out, its name holds CR, LF or 0x1A: /" >&2

# The list is written beside its final name and renamed over it, so a link
# planted meanwhile under that name is replaced, never followed.
list=$(mktemp ./listazip.dat.XXXXXX 2>/dev/null) || fail "$(pwd) does not take a new file"
grep -zavP '[\r\n\x1a]' "$found" | sort -z | tr '\0' '\n' | sed "s/\$/$cr/" >"$list" ||
  fail "the disk did not take it"
[ -s "$list" ] || exit 0
chmod 644 "$list" && mv -fT "$list" listazip.dat || fail "it could not be put in place"
list=""
