#!/bin/sh
# Builds the compression libraries and libarchive, static, for 64-bit
# Windows (x86_64-w64-mingw32), from Debian's own source packages:
# zlib, bzip2, xz-utils' liblzma, zstd and libarchive 3.6.2.
#
#   sh scripts/windows/deps.sh [DIR]     (default: build/windows-deps)
#
# DIR/prefix/{include,lib} is what the Windows build links against. Built
# once: a second run finds DIR/prefix/.complete, written by this same
# script (its checksum inside), and does nothing. libarchive's configure
# runs some of its probes under Wine: WINE_PREFIX names the prefix to run
# them in (make passes the tests' own, which is then made while the
# libraries build and kept); without it a prefix of DIR's own is made and
# removed at the end. The four compression libraries build at once, with
# Ninja, and libarchive only its static library, no tests or tools. The
# sources come through apt-get source with a source list of our own (a
# deb-src entry of the release's main suite, on the mirror the system
# already uses); its apt-get update writes only under DIR/apt, never the
# system's package lists or caches.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
deps=${1:-$root/build/windows-deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
probes=$here/libarchive-probes.cmake
stamp=$(cat "$here/deps.sh" "$probes" | sha256sum | cut -d' ' -f1)
if [ -f "$prefix/.complete" ] && [ "$(cat "$prefix/.complete")" = "$stamp" ]; then
  exit 0
fi

triple=x86_64-w64-mingw32
toolchain=$root/cmake/toolchains/$triple.cmake
jobs=${JOBS:-4}
for tool in $triple-gcc-posix $triple-ar $triple-ranlib cmake ninja apt-get dpkg-source wine; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "deps: $tool is missing (make setup-windows installs it)" >&2
    exit 1
  }
done

# The release and the mirror: those of the system's own apt sources.
. /etc/os-release
release=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822: the first URIs of an entry whose Suites hold the release itself.
  mirror=$(awk -v rel="$release" '
    /^URIs:/   { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == rel) found = uri }
    /^$/       { if (found != "") { print found; exit } uri = "" }
    END        { if (found != "") print found }' "$f" | head -n 1)
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(awk -v rel="$release" '$1 == "deb" && $0 ~ (" " rel " ") {
      for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' /etc/apt/sources.list)
fi
[ -n "$mirror" ] || { echo "deps: no apt source of $release found" >&2; exit 1; }

# The Wine prefix, made while the sources come and the libraries build.
wine_prefix=${WINE_PREFIX:-$deps/wine}
sh "$here/wine-prefix.sh" "$wine_prefix" >"$deps/wine-prefix.log" 2>&1 &
wine_made=$!

# A private apt: its own source list, lists, caches and (empty) parts dir.
apt=$deps/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
echo "deb-src [signed-by=$keyring] $mirror $release main" >"$apt/sources.list"
set -- -o "Dir::Etc::SourceList=$apt/sources.list" \
       -o "Dir::Etc::SourceParts=$apt/sources.list.d" \
       -o "Dir::State::Lists=$apt/lists" \
       -o "Dir::Cache=$apt/cache" \
       -o "APT::Sandbox::User=root"
apt-get "$@" -qq update

src=$deps/src
mkdir -p "$src"
# package:upstream version wanted (the directory apt-get source makes).
for want in zlib:1.2.13 bzip2:1.0.8 xz-utils:5.4.1 libzstd:1.5.4 libarchive:3.6.2; do
  pkg=${want%%:*}
  version=${want#*:}
  if ! ls -d "$src/$pkg-$version"* >/dev/null 2>&1; then
    (cd "$src" && apt-get "$@" -qq source "$pkg" >/dev/null)
  fi
  ls -d "$src/$pkg-$version"* >/dev/null 2>&1 || {
    echo "deps: apt-get source $pkg did not give version $version:" >&2
    ls "$src" >&2
    exit 1
  }
done
dir_of() { find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-$2*" | head -n 1; }

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
cc="$triple-gcc-posix"
cflags="-O2"
work=$deps/work
logs=$deps/logs
rm -rf "$work" "$logs"
mkdir -p "$work" "$logs"

cmake_build() {  # source dir, build dir, target, cmake options...
  source_dir=$1 build_dir=$2 target=$3
  shift 3
  cmake -G Ninja -S "$source_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DROTULIX_WINE_PREFIX="$wine_prefix" "$@" >"$logs/$target.configure.log" 2>&1 ||
    { tail -n 30 "$logs/$target.configure.log" >&2; return 1; }
  cmake --build "$build_dir" -j "$jobs" --target "$target" >"$logs/$target.build.log" 2>&1 ||
    { tail -n 30 "$logs/$target.build.log" >&2; return 1; }
}

# C files compiled at once, then one archive: zlib's and bzip2's own
# makefiles build their tools, and Debian's zlib source leaves out win32/.
c_library() {  # name, source dir, extra flags, files...
  name=$1 source_dir=$2 flags=$3
  shift 3
  mkdir -p "$work/$name"
  pids=""
  for c in "$@"; do
    # shellcheck disable=SC2086
    "$cc" $cflags $flags -c "$source_dir/$c.c" -o "$work/$name/$c.o" &
    pids="$pids $!"
  done
  for pid in $pids; do wait "$pid" || return 1; done
  "$triple-ar" rcs "$prefix/lib/lib$name.a" "$work/$name"/*.o
}

zlib=$(dir_of zlib 1.2.13)
bzip2=$(dir_of bzip2 1.0.8)
xz=$(dir_of xz-utils 5.4.1)
zstd=$(dir_of libzstd 1.5.4)
echo "deps: $(date +%T) zlib, bzip2, liblzma and zstd"
c_library z "$zlib" "" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil &
built_zlib=$!
c_library bz2 "$bzip2" -D_FILE_OFFSET_BITS=64 blocksort huffman crctable randtable compress decompress bzlib &
built_bzip2=$!
cmake_build "$xz" "$work/xz" liblzma &
built_xz=$!
cmake_build "$zstd/build/cmake" "$work/zstd" libzstd_static \
  -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF &
built_zstd=$!
failed=""
wait "$built_zlib" || failed="$failed zlib"
wait "$built_bzip2" || failed="$failed bzip2"
wait "$built_xz" || failed="$failed liblzma"
wait "$built_zstd" || failed="$failed zstd"
[ -z "$failed" ] || { echo "deps: failed:$failed (logs in $logs)" >&2; exit 1; }
cp "$zlib/zlib.h" "$zlib/zconf.h" "$bzip2/bzlib.h" "$prefix/include/"
cp "$work/xz/liblzma.a" "$prefix/lib/"
cp -r "$xz/src/liblzma/api/lzma.h" "$xz/src/liblzma/api/lzma" "$prefix/include/"
cp "$(find "$work/zstd" -name libzstd.a | head -n 1)" "$prefix/lib/"
cp "$zstd/lib/zstd.h" "$zstd/lib/zstd_errors.h" "$zstd/lib/zdict.h" "$prefix/include/"

echo "deps: $(date +%T) libarchive"
wait "$wine_made" || { cat "$deps/wine-prefix.log" >&2; exit 1; }
libarchive=$(dir_of libarchive 3.6.2)
off=""
for feature in OPENSSL NETTLE LIBB2 LIBXML2 EXPAT ICONV ACL XATTR LZ4 LZO MBEDTLS CNG PCREPOSIX PCRE2POSIX \
               TAR CPIO CAT UNZIP TEST INSTALL; do
  off="$off -DENABLE_$feature=OFF"
done
# libarchive's configure runs some 350 probes of the toolchain one after
# another, each a compile and a static link: minutes. Their results for
# the toolchain in use are kept in libarchive-probes.cmake (its first line
# names the toolchain's packages) and given to the configure, which then
# runs only the few that depend on where the libraries are. With another
# toolchain every probe runs, and the results are written to
# DIR/libarchive-probes.cmake, to be copied over the kept ones.
toolchain_id="# toolchain: $(dpkg-query -W -f='${Package}=${Version} ' gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev 2>/dev/null)"
seed=""
if [ "$(head -n 1 "$probes")" = "$toolchain_id" ]; then
  seed="-C $probes"
else
  echo "deps: the kept probe results are for another toolchain: every probe runs" >&2
fi
# shellcheck disable=SC2086
cmake_build "$libarchive" "$work/libarchive" archive_static $seed $off \
  -DPOSIX_REGEX_LIB=NONE -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON -DENABLE_ZSTD=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DZSTD_INCLUDE_DIR="$prefix/include" -DZSTD_LIBRARY="$prefix/lib/libzstd.a" || exit 1
if [ -z "$seed" ]; then
  # The probes' results: the configure's internal cache entries, less
  # CMake's own, the library paths and what depends on them.
  { echo "$toolchain_id"
    grep ':INTERNAL=' "$work/libarchive/CMakeCache.txt" |
      grep -v -e '^CMAKE_' -e '-ADVANCED:' -e '^FIND_PACKAGE_MESSAGE' -e '_WITH_LIB:' -e '^//' -e '^_' \
              -e '^ZLIB_' -e '^BZIP2_' -e '^LIBLZMA_' -e '^ZSTD_' |
      awk -F':INTERNAL=' '{ printf "set(%s \"%s\" CACHE INTERNAL \"\")\n", $1, $2 }'
  } >"$deps/libarchive-probes.cmake"
fi
cp "$(find "$work/libarchive" -name libarchive_static.a | head -n 1)" "$prefix/lib/"
cp "$libarchive/libarchive/archive.h" "$libarchive/libarchive/archive_entry.h" "$prefix/include/"

# libarchive's configure runs its probes (which macros a static library
# wants on Windows) under Wine; a prefix of our own is not needed any more.
if [ -z "${WINE_PREFIX:-}" ] && [ -d "$deps/wine" ]; then
  WINEPREFIX=$deps/wine wineserver -k 2>/dev/null || true
  rm -rf "$deps/wine"
fi
rm -rf "$work"
echo "$stamp" >"$prefix/.complete"
echo "deps: $(date +%T) done, in $prefix"
