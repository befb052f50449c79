#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian: installs what is missing,
# builds SDL2, libpng and GoogleTest for Windows once (from Debian's own
# source packages, into build-windows/deps/), builds the program into
# build-windows/ and makes the zip and the installer there.
#   ./windows.sh          the program and both packages
#   ./windows.sh --test   and run the unit tests under Wine
# QV_WINDOWS_DIR names another build folder, QV_WINDOWS_DEPS_DIR another
# folder for the libraries' cache (one kept across clean clones, as CI
# keeps it), QV_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")"
mode=build
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
out=${QV_WINDOWS_DIR:-build-windows}
export QV_JOBS=${QV_JOBS:-$(nproc)}
scripts/deps.sh windows
mkdir -p "$out"
out=$(cd "$out" && pwd)
deps=${QV_WINDOWS_DEPS_DIR:-$out/deps}
scripts/windows-deps.sh "$deps"
deps=$(cd "$deps" && pwd)
cmake -S . -B "$out" -G "$(scripts/generator.sh "$out")" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DQV_WINDOWS_DEPS="$deps/prefix" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_WERROR=ON >/dev/null
cmake --build "$out" -j "$QV_JOBS"
cmake --build "$out" --target windows_packages
if [ "$mode" = test ]; then
  rm -rf "$out/junit"
  mkdir -p "$out/junit"
  (cd "$out" && ctest -j "$QV_JOBS" --output-on-failure --no-tests=error -L unit --output-junit junit/unit.xml)
fi
