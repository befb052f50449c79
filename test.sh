#!/usr/bin/env bash
# Builds Quarvellon and runs its tests: the suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build's
# unit suite under Wine. Fails when a suite is
# missing or runs no test. Everything the tests need is fetched here, before
# any test runs: the Debian packages that are missing, and the browser
# tests' driver (playwright-core, from the npm registry). The tests
# themselves install and build nothing. Each ctest run writes its results as
# JUnit XML (build*/junit/*.xml), where .ci/run counts the skipped tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
tests/web/setup.sh
jobs=$(nproc)

cmake -S . -B build -G "$(scripts/generator.sh build)" -DQV_TESTS=ON -DQV_E2E=ON -DQV_WERROR=ON
cmake --build build -j "$jobs"
# The browser build, which the browser tests play.
./web.sh --build >/dev/null
# The Windows build (its libraries built once into build-windows/deps/),
# whose program the end-to-end tests play under Wine, and its unit suite
# under Wine (JUnit XML in build-windows/junit/).
./windows.sh --test
rm -rf build/junit build-asan/junit
mkdir -p build/junit
# The GoogleTest suites (label unit), the other checks, the end-to-end tests.
(cd build && ctest -j "$jobs" --output-on-failure --no-tests=error -L unit --output-junit junit/unit.xml)
(cd build && ctest -j "$jobs" --output-on-failure -LE 'unit|e2e' --output-junit junit/checks.xml)
(cd build && ctest --output-on-failure --no-tests=error -L e2e --output-junit junit/e2e.xml)

cmake -S . -B build-asan -G "$(scripts/generator.sh build-asan)" -DQV_TESTS=ON -DQV_E2E=OFF \
  -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
mkdir -p build-asan/junit
(cd build-asan && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 &&
   ctest -j "$jobs" --output-on-failure --no-tests=error -L unit --output-junit junit/unit.xml &&
   ctest -j "$jobs" --output-on-failure -LE 'unit|e2e' --output-junit junit/checks.xml)
