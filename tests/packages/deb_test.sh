#!/bin/sh
# Checks the Debian packages that scripts/deb.sh made: each holds exactly
# the files it should, in the places it should, built for its own
# architecture, and its rotulix, unpacked (dpkg-deb -x, no install), lists
# the demo area byte for byte as the source build's rotulix does. The arm64
# package's programs run under qemu-user (scripts/with-arm64.sh).
#   sh tests/packages/deb_test.sh DEB_DIR SOURCE_BUILD_DIR
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
debs=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Every entry of the package, directories included: nothing else may be there.
cat >"$work/expected" <<'LIST'
./
./usr/
./usr/bin/
./usr/bin/listazip.bat
./usr/bin/rotulix
./usr/libexec/
./usr/libexec/rotulix/
./usr/libexec/rotulix/arj -> pkunzip
./usr/libexec/rotulix/pkunzip
./usr/libexec/rotulix/unrar -> pkunzip
./usr/share/
./usr/share/doc/
./usr/share/doc/rotulix/
./usr/share/doc/rotulix/changelog.gz
./usr/share/doc/rotulix/copyright
./usr/share/lintian/
./usr/share/lintian/overrides/
./usr/share/lintian/overrides/rotulix
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/listazip.bat.1.gz -> rotulix.1.gz
./usr/share/man/man1/rotulix.1.gz
LIST

# The ELF machine of a program (bytes 18-19): 62 is x86-64, 183 AArch64.
elf_machine() { od -An -j18 -N2 -tu2 "$1" | tr -d ' '; }

# A redirected run of ROTULIX in the C locale, no COMSPEC, a plain PATH,
# answering the prompt with AREA; RUNNER (may be empty) starts it.
run_on() {
  runner=$1 rotulix=$2 area=$3
  printf '%s\r\n' "$area" |
    env -i PATH=/usr/bin:/bin LANG=C HOME="$work" TERM=dumb $runner "$rotulix" >"$area.out" 2>&1
}

# The demo area as the source build made it, without a listing of an
# earlier run, and the source build's listing of it.
cp -R "$build/demo" "$work/reference"
rm -f "$work/reference/listabbs.txt" "$work/reference/.made"
cp -R "$work/reference" "$work/pristine"
if ! run_on "" "$build/rotulix" "$work/reference"; then
  fail "the source build's rotulix ended badly: $(cat "$work/reference.out")"
fi
[ -s "$work/reference/listabbs.txt" ] || fail "the source build listed nothing"
grep -q '^GALAXIA.ZIP Galaxia 2000' "$work/reference/listabbs.txt" || fail "the source build read no zip description"

for arch in amd64 arm64; do
  deb=$debs/rotulix_${version}_$arch.deb
  if [ ! -f "$deb" ]; then
    fail "$deb is missing"
    continue
  fi
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$arch: the control file names another architecture"
  dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | LC_ALL=C sort >"$work/$arch.listed"
  if ! diff -u "$work/expected" "$work/$arch.listed" >"$work/$arch.diff"; then
    fail "$arch: the package's files are not the expected ones:"
    cat "$work/$arch.diff" >&2
  fi

  root=$work/$arch
  dpkg-deb -x "$deb" "$root"
  case $arch in amd64) machine=62 runner="" ;; arm64) machine=183 runner="sh $top/scripts/with-arm64.sh" ;; esac
  for program in usr/bin/rotulix usr/libexec/rotulix/pkunzip; do
    [ "$(elf_machine "$root/$program")" = "$machine" ] || fail "$arch: $program is built for ELF machine $(elf_machine "$root/$program")"
  done

  # The unpacked rotulix finds its extractors in ../libexec/rotulix and its
  # listazip.bat beside itself: pkunzip and unrar exist nowhere else here.
  area=$work/area-$arch
  cp -R "$work/pristine" "$area"
  if ! run_on "$runner" "$root/usr/bin/rotulix" "$area"; then
    fail "$arch: the unpacked rotulix ended badly: $(cat "$area.out")"
  fi
  if cmp -s "$work/reference/listabbs.txt" "$area/listabbs.txt"; then
    echo "deb_test: $arch: the unpacked rotulix lists the demo area as the source build does"
  else
    fail "$arch: the unpacked rotulix lists the demo area otherwise than the source build:"
    diff "$work/reference/listabbs.txt" "$area/listabbs.txt" >&2 || true
  fi
  want=$({ ls -A "$work/pristine"; echo listabbs.txt; } | LC_ALL=C sort | tr '\n' ' ')
  got=$(ls -A "$area" | LC_ALL=C sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "$arch: the run left the area holding $got"
done

if [ "$failures" -ne 0 ]; then
  echo "deb_test: $failures failures" >&2
  exit 1
fi
echo "deb_test: both packages pass"
