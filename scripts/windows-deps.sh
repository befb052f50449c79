#!/usr/bin/env bash
# Builds the libraries the Windows program needs, once, into a cache:
#   scripts/windows-deps.sh DIR
# leaves DIR/prefix holding SDL2 (SDL2.dll and its import library), libpng
# (static), GoogleTest (static) and the licences of each, for the game's
# toolchain file (cmake/mingw-w64-x86_64.cmake, QV_WINDOWS_DEPS=DIR/prefix).
# SDL2 and libpng come from Debian's own source packages, fetched with
# apt-get source through a sources list kept in DIR/apt (the system's apt
# configuration and state are only read); zlib is Debian's
# libz-mingw-w64-dev, GoogleTest the sources of Debian's googletest. A
# cache that is complete (DIR/prefix/.complete naming these versions and
# this script's) is used as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: $0 DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
jobs=${QV_JOBS:-$(nproc)}
prefix=$dir/prefix
toolchain=$here/cmake/mingw-w64-x86_64.cmake
mingw=x86_64-w64-mingw32

# The packages' versions as the archive has them now are looked up only
# when the cache is not complete; the stamp says what it was built from.
stamp_text() {
  {
    sha256sum "$here/scripts/windows-deps.sh" "$toolchain" | cut -d' ' -f1
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
    cat "$dir/src/versions" 2>/dev/null || true
  }
}
if [ -f "$prefix/.complete" ] && [ -f "$dir/src/versions" ] && [ "$(stamp_text)" = "$(cat "$prefix/.complete")" ]; then
  exit 0
fi

# --- The sources list: the system's Debian entries, as deb-src ------------
apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
python3 "$here/scripts/deb_src.py" > "$apt_dir/sources.sources"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.sources"
          -o "Dir::Etc::SourceParts=$apt_dir/none"
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir/cache"
          -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=root")
echo "Fetching the source packages of SDL2 and libpng"
apt-get "${apt_opts[@]}" -qq update
rm -rf "$dir/src"
mkdir -p "$dir/src"
(cd "$dir/src" && apt-get "${apt_opts[@]}" -qq source --download-only libsdl2 libpng1.6 >/dev/null)
for dsc in "$dir"/src/*.dsc; do
  (cd "$dir/src" && dpkg-source -x "$dsc" >/dev/null 2>&1)
done
(cd "$dir/src" && for dsc in *.dsc; do sed -n 's/^Source: //p; s/^Version: //p' "$dsc" | paste -sd' '; done) \
  > "$dir/src/versions"
sdl_src=$(find "$dir/src" -maxdepth 1 -type d -name 'libsdl2-*' | head -1)
png_src=$(find "$dir/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
[ -n "$sdl_src" ] && [ -n "$png_src" ] || { echo "the source packages did not unpack" >&2; exit 1; }

# --- Building ------------------------------------------------------------
# No build path and no time in what is built: the DLL is shipped.
rm -rf "$prefix" "$dir/build"
flags="-O2 -ffile-prefix-map=$dir=deps"
common=(-G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags"
        -DCMAKE_SHARED_LINKER_FLAGS="-Wl,--no-insert-timestamp -s"
        -DCMAKE_EXE_LINKER_FLAGS="-Wl,--no-insert-timestamp")

echo "Building SDL2 for Windows"
cmake -S "$sdl_src" -B "$dir/build/sdl2" "${common[@]}" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >/dev/null
cmake --build "$dir/build/sdl2" -j "$jobs" >/dev/null
cmake --install "$dir/build/sdl2" >/dev/null

echo "Building libpng for Windows"
cmake -S "$png_src" -B "$dir/build/png" "${common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
  -DZLIB_LIBRARY="/usr/$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$mingw/include" >/dev/null
cmake --build "$dir/build/png" -j "$jobs" >/dev/null
cmake --install "$dir/build/png" >/dev/null

echo "Building GoogleTest for Windows"
cmake -S /usr/src/googletest -B "$dir/build/gtest" "${common[@]}" \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$dir/build/gtest" -j "$jobs" >/dev/null
cmake --install "$dir/build/gtest" >/dev/null

# --- The notices shipped with the program -----------------------------------
notices=$prefix/notices
mkdir -p "$notices"
cp "$sdl_src/LICENSE.txt" "$notices/SDL2.txt"
cp "$png_src/LICENSE" "$notices/libpng.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$notices/zlib.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$notices/mingw-w64.txt"
cp "$dir/src/versions" "$notices/versions.txt"

stamp_text > "$prefix/.complete"
