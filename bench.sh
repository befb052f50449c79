#!/usr/bin/env bash
# Builds the benchmarks and runs them all: the drawing operations and the
# frames the program hands over for input (Google Benchmark, headless), then
# the real program in an Xvfb display (idle CPU, start-up, memory, threads,
# the window's cost of a frame). Prints one table: figure, target, measured,
# pass/fail; the exit code is 1 if any figure misses its target.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON -DQV_TESTS=OFF >/dev/null
cmake --build build-bench --target quarvellon qv_bench >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build-bench/bench/qv_bench --benchmark_filter='^BM_(FloodFill|Lauta|ScrollYlos|RenderFrame|DragFrames|StillFrames)' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/graphics.json" --benchmark_out_format=json >"$out/log" 2>&1 ||
  { cat "$out/log"; exit 1; }
python3 bench/window_bench.py --binary build-bench/quarvellon --bench build-bench/bench/qv_bench \
  >"$out/window.json"

echo "Quarvellon benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs," \
     "$(free -m | awk '/^Mem:/ {printf "%.1f GB", $2 / 1024}') memory"
echo
python3 bench/table.py "$out/graphics.json" "$out/window.json"
