#!/usr/bin/env bash
# Makes the golden pictures again from their scripts with the screenshot
# tool, after a change that is meant to alter what the screens show.
#
#   tests/golden/regenerate.sh [BUILD_DIR]      (default build)
#
# Each tests/golden/NAME.txt is played in a fresh folder holding BOLD.CHR and,
# as vornhigh.kvx, NAME.kvx if there is one; every snapshot it takes replaces
# tests/golden/<file>.
# Look at the changed pictures (git diff --stat, an image viewer) before
# committing them.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" --target qv_screenshot
tool=$build/tools/screenshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in tests/golden/*.txt; do
  rm -rf "${work:?}"/*
  cp BOLD.CHR "$work/"
  kvx=${script%.txt}.kvx
  if [ -f "$kvx" ]; then cp "$kvx" "$work/vornhigh.kvx"; fi
  (cd "$work" && "$OLDPWD/$tool" "$OLDPWD/$script" out >/dev/null)
  cp "$work"/out/*.png tests/golden/
  echo "$script: $(cd "$work/out" && echo *.png)"
done
