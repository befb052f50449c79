#!/usr/bin/env bash
# The browser build: installs what is missing, builds into build-web/ and
# serves that folder on 127.0.0.1.
#   ./web.sh           build and serve (QV_WEB_PORT picks the port, 8640 by default)
#   ./web.sh --build   only build
#   ./web.sh --bench   build and print the browser benchmarks
set -euo pipefail
cd "$(dirname "$0")"
mode=serve
case "${1:-}" in
  "") ;;
  --build) mode=build ;;
  --bench) mode=bench ;;
  *) echo "usage: $0 [--build | --bench]" >&2; exit 2 ;;
esac

if [ "$mode" = bench ]; then scripts/deps.sh test; else scripts/deps.sh web; fi
export NODE_PATH=/usr/share/nodejs
if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
fi
cmake --build build-web -j "$(nproc)"

case "$mode" in
  build)
    ;;
  bench)
    tests/web/setup.sh
    exec node bench/web_bench.mjs build-web
    ;;
  serve)
    exec node tests/web/server.mjs build-web "${QV_WEB_PORT:-8640}"
    ;;
esac
