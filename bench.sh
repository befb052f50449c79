#!/usr/bin/env bash
# Builds the benchmarks and runs them all, each figure against its floor
# measured in the same run (this machine is shared, absolute times drift):
# the fills against a memset of the screen, presents against a bare SDL
# program presenting the same bytes, the real program in Xvfb against a
# minimal SDL2 program waiting in SDL_WaitEvent (wakeups, system calls and
# CPU while waiting, the exit after SIGTERM or a window close, start-up,
# memory, threads, dragging at scales 1 to 4), and the browser build against
# a blank canvas page. Prints two tables, the window's and the browser's:
# figure, target, measured, pass/fail; the exit code is 1 only if a figure
# misses its target. docs/benchmarks.md explains the targets.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh bench

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON -DQV_TESTS=OFF >/dev/null
cmake --build build-bench --target quarvellon qv_bench qv_floor qv_xdrive >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build-bench/bench/qv_bench --benchmark_filter='^BM_(FloodFillFullScreen$|BarFullScreen|MemsetScreen|Lauta|ScrollYlos)' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/graphics.json" --benchmark_out_format=json >"$out/log" 2>&1 ||
  { cat "$out/log"; exit 1; }
python3 bench/window_bench.py --binary build-bench/quarvellon --bench build-bench/bench/qv_bench \
  --floor build-bench/bench/qv_floor --xdrive build-bench/bench/qv_xdrive "$@" >"$out/window.json"

echo "Quarvellon benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs," \
     "$(free -m | awk '/^Mem:/ {printf "%.1f GB", $2 / 1024}') memory"
echo
status=0
python3 bench/table.py "$out/graphics.json" "$out/window.json" || status=1

./web.sh --build >"$out/web.log" 2>&1 || { cat "$out/web.log"; exit 1; }
tests/web/setup.sh >"$out/web.log" 2>&1 || { cat "$out/web.log"; exit 1; }
echo
NODE_PATH=/usr/share/nodejs node bench/web_bench.mjs build-web || status=1
exit "$status"
