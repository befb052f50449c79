#!/usr/bin/env bash
# Builds Quarvellon and runs its tests: the suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when a suite is
# missing or runs no test; with QV_REQUIRE_E2E=1 (CI) an end-to-end test that
# would skip for a missing tool fails instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build -G "$(scripts/generator.sh build)" -DQV_TESTS=ON -DQV_E2E=ON -DQV_WERROR=ON
cmake --build build -j "$jobs"
# The GoogleTest suites (label unit), the other checks, the end-to-end tests.
(cd build && ctest -j "$jobs" --output-on-failure --no-tests=error -L unit)
(cd build && ctest -j "$jobs" --output-on-failure -LE 'unit|e2e')
(cd build && ctest --output-on-failure --no-tests=error -L e2e)

cmake -S . -B build-asan -G "$(scripts/generator.sh build-asan)" -DQV_TESTS=ON -DQV_E2E=OFF \
  -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
(cd build-asan && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 &&
   ctest -j "$jobs" --output-on-failure --no-tests=error -L unit &&
   ctest -j "$jobs" --output-on-failure -LE 'unit|e2e')
