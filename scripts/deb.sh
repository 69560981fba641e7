#!/bin/sh
# Builds the Debian packages of Rotulix, for amd64 and for arm64 (a cross
# build), with debhelper from debian/, each from a copy of the source tree
# so that nothing is written beside the checkout. Leaves
# build/deb/rotulix_VERSION_ARCH.deb and lintian's report on both,
# build/deb/lintian.txt.
#   sh scripts/deb.sh [JOBS]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-4}
out=$top/build/deb
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
rm -rf "$out"
mkdir -p "$out"
for arch in amd64 arm64; do
  work=$out/work-$arch
  src=$work/rotulix-$version
  mkdir -p "$src"
  (cd "$top" && tar -c --exclude=./build --exclude='./build-*' --exclude=./.git --exclude=./out .) | tar -x -C "$src"
  profiles=nocheck
  [ "$arch" = "$(dpkg --print-architecture)" ] || profiles=cross,nocheck
  echo "deb: building rotulix_${version}_$arch.deb"
  (cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
     dpkg-buildpackage --host-arch="$arch" --build=binary --build-profiles="$profiles" \
       --no-sign >"$work/build.log" 2>&1) || {
    tail -40 "$work/build.log" >&2
    echo "deb: the $arch build failed; its log: $work/build.log" >&2
    exit 1
  }
  cp "$work/rotulix_${version}_$arch.deb" "$out/"
done
# lintian on the packages and on what the builds say they made.
lintian --pedantic --display-info --show-overrides \
  "$out/work-amd64/rotulix_${version}_amd64.changes" "$out/work-arm64/rotulix_${version}_arm64.changes" \
  >"$out/lintian.txt" 2>&1 || true
echo "deb: $(cd "$out" && ls ./*.deb | tr '\n' ' ')"
echo "deb: lintian says (build/deb/lintian.txt):"
sed 's/^/  /' "$out/lintian.txt"
