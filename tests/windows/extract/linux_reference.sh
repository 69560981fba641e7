#!/bin/sh
# The Linux side of the Windows whole runs: makes an area of zip, arj and
# RAR archives (the demo's, and copies under names holding & % ^ ! ; ( ))
# and runs the Linux build's rotulix on a copy of it with redirected
# streams, its own list command and extractors, and a PATH without the
# packaged readers (unzip, arj, unar, 7zz), as under Wine, where there are
# none: both sides read the ARJ archives with the extractor's own decoder.
#
#   sh linux_reference.sh SOURCE_ROOT LINUX_BUILD OUT
#
# LINUX_BUILD is the Linux build tree (make build's build/).
# Leaves OUT/area (the area, untouched) and OUT/listabbs.txt (what the
# Linux build wrote for it).
set -eu
root=$1
linux=$2
out=$3
# The programs it needs, built or brought up to date in the Linux build
# (configured first when there is none yet, as in a fresh clone).
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux" >/dev/null
fi
cmake --build "$linux" -j "${JOBS:-4}" --target rotulix pkunzip rotulix_make_rar >/dev/null
rm -rf "$out"
mkdir -p "$out"
sh "$root/tools/make_demo.sh" "$out/area" "$linux/tools/rotulix_make_rar" >/dev/null
rm -f "$out/area/.made"
# Each starts with a letter of its own, so that every order of names (byte
# order on Linux, dir /o:n's under Wine) is the same.
cp "$out/area/TEXTOS.RAR" "$out/area/A^B!.RAR"
cp "$out/area/UTILES.ARJ" "$out/area/DOS (1);2.ARJ"
cp "$out/area/GALAXIA.ZIP" "$out/area/PCT 50%.ZIP"
cp "$out/area/MUSICA.RAR" "$out/area/RAR;(2).rar"

# Every program of the system but the packaged readers.
bin=$out/bin
mkdir -p "$bin"
for dir in /usr/local/bin /usr/bin /bin; do
  [ -d "$dir" ] && cp -s -n "$dir"/* "$bin"/ 2>/dev/null || true
done
rm -f "$bin/unzip" "$bin/arj" "$bin/unar" "$bin/7zz"

cp -R "$out/area" "$out/run"
(cd "$out" && printf 'run\r' | env -i HOME="$out" PATH="$bin" "$linux/rotulix" >"$out/screen.txt" 2>&1)
mv "$out/run/listabbs.txt" "$out/listabbs.txt"
rm -rf "$out/run" "$bin"
