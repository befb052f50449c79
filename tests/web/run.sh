#!/usr/bin/env bash
# The browser suite: tests/web/*.test.mjs (or the files named) in headless
# Chromium against the browser build in build-web/. CTest runs each file as
# a test of its own (web.page, web.devices, ...). It builds and installs
# nothing: ./test.sh makes build-web/ and installs playwright-core first;
# anything missing fails here with what to run. QV_SCREENSHOT names the
# headless screenshot tool of a desktop build.
#   tests/web/run.sh [FILE.test.mjs ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
web_root="${QV_WEB_ROOT:-$root/build-web}"
export QV_CHROMIUM="${QV_CHROMIUM:-/usr/bin/chromium}"
missing() { echo "browser tests: $1" >&2; exit 1; }
[ -x "$QV_CHROMIUM" ] ||
  missing "no browser at $QV_CHROMIUM (Debian package chromium; scripts/deps.sh test installs it)"
[ -x "${QV_SCREENSHOT:-}" ] || missing "QV_SCREENSHOT does not name the screenshot tool"
for f in index.html quarvellon.js quarvellon.wasm quarvellon.data; do
  [ -f "$web_root/$f" ] || missing "no browser build: $web_root/$f is missing (./web.sh --build makes it)"
done
[ -f "$here/node_modules/playwright-core/package.json" ] ||
  missing "playwright-core is not installed in tests/web/node_modules (tests/web/setup.sh installs it)"
command -v node >/dev/null || missing "no node (Debian package nodejs)"
export QV_SOURCE_DIR="$root" QV_WEB_ROOT="$web_root"
cd "$here"
if [ $# -eq 0 ]; then set -- ./*.test.mjs; fi
for test in "$@"; do
  [ -f "$test" ] || missing "no test file $test in tests/web"
done
# One file at a time: Node.js 18 runs the files of one call side by side.
status=0
for test in "$@"; do
  node --test --test-reporter=tap "$test" || status=1
done
exit $status
