#!/usr/bin/env bash
# Builds Quarvellon and starts it from the build folder, where BOLD.CHR lies.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G "$(scripts/generator.sh build)" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build build --target quarvellon
cd build
exec ./quarvellon
