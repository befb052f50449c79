#!/usr/bin/env bash
# The browser suite: builds build-web/, installs playwright-core and runs
# tests/web/*.test.mjs in headless Chromium. A missing browser fails.
# QV_SCREENSHOT names the headless screenshot tool of a desktop build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export QV_CHROMIUM="${QV_CHROMIUM:-/usr/bin/chromium}"
if [ ! -x "$QV_CHROMIUM" ]; then
  echo "no browser at $QV_CHROMIUM (Debian package chromium; scripts/deps.sh test installs it)" >&2
  exit 1
fi
if [ ! -x "${QV_SCREENSHOT:-}" ]; then
  echo "QV_SCREENSHOT does not name the screenshot tool" >&2
  exit 1
fi
"$root/web.sh" --build >/dev/null
"$here/setup.sh"
export QV_SOURCE_DIR="$root" QV_WEB_ROOT="$root/build-web"
cd "$here"
exec node --test --test-concurrency=1 --test-reporter=tap ./*.test.mjs
