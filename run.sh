#!/usr/bin/env bash
# Builds Quarvellon and starts it from the build folder, where BOLD.CHR lies;
# the arguments go to the game (./run.sh --version). A new build folder is
# configured for Release without the tests; one configured before (by
# ./test.sh or plain CMake) keeps its settings. The whole default target is
# built, so the install rules, cpack and tools/screenshot work afterwards.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -G "$(scripts/generator.sh build)" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
fi
cmake --build build -j "$(nproc)"
cd build
exec ./quarvellon "$@"
