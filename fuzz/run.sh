#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its
# committed seed corpus in fuzz/corpus/<name>. Fails on any crash, sanitizer
# report or leak.
#
#   fuzz/run.sh [SECONDS_PER_TARGET]      (default 30, or $QV_FUZZ_SECONDS)
#
# Inputs found on the way go to a scratch corpus, not into the committed
# one; a failing input is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${QV_FUZZ_SECONDS:-30}}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQV_FUZZ=ON -DQV_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for src in fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  targets+=("$name")
done
cmake --build build-fuzz --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for name in "${targets[@]}"; do
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "$work/$name"
  echo "== $name: $seconds s from $corpus"
  if build-fuzz/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix=build-fuzz/artifacts/"$name"- "$work/$name" "$corpus" \
       >"$work/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log" || true
  else
    tail -n 60 "$work/$name.log"
    echo "FAILED: $name (artifacts in build-fuzz/artifacts/)"
    status=1
  fi
done
exit $status
