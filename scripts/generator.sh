#!/usr/bin/env bash
# Prints the CMake generator for the build folder given: the one its cache
# already uses (a folder configured by plain `cmake -S . -B build` keeps its
# generator), else Ninja.
set -euo pipefail
cache="${1:?build folder}/CMakeCache.txt"
if [[ -f "$cache" ]] && gen=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache") && [[ -n "$gen" ]]; then
  printf '%s\n' "$gen"
else
  printf 'Ninja\n'
fi
