#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any of them is missing:
#   scripts/deps.sh            the desktop build
#   scripts/deps.sh test       and its tests, the browser build's among them
#   scripts/deps.sh web        the browser build
#   scripts/deps.sh bench      the desktop build, its tests and the benchmarks
#   scripts/deps.sh windows    the Windows build (cross-compiled) and its tests under Wine
# Runs apt-get as root, or through sudo.
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libxi-dev libpng-dev zlib1g-dev
            libfreetype-dev fonts-dejavu-core hershey-fonts-data console-setup-linux)
test_pkgs=(libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev python3
           xvfb xdotool imagemagick x11-apps x11-utils x11-xserver-utils libfaketime
           openbox dpkg-dev lintian desktop-file-utils appstream fakeroot file groff-base)

web_pkgs=(emscripten binaryen nodejs)
web_test_pkgs=(chromium npm)
bench_pkgs=(strace)
# apt-get source and dpkg-source (dpkg-dev) fetch and unpack SDL2 and libpng;
# googletest's sources are built for Windows too.
windows_pkgs=(cmake ninja-build python3 dpkg-dev g++-mingw-w64-x86-64-posix wine wine64 nsis
              libz-mingw-w64-dev googletest)

case "${1:-}" in
  "") pkgs=("${build_pkgs[@]}") ;;
  test) pkgs=("${build_pkgs[@]}" "${test_pkgs[@]}" "${web_pkgs[@]}" "${web_test_pkgs[@]}") ;;
  web) pkgs=(cmake ninja-build python3 "${web_pkgs[@]}") ;;
  bench) pkgs=("${build_pkgs[@]}" "${test_pkgs[@]}" "${web_pkgs[@]}" "${web_test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  windows) pkgs=("${windows_pkgs[@]}") ;;
  *) echo "usage: $0 [test | web | bench | windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  # Node.js installed otherwise (with its own npm) serves as well.
  case "$p" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These Debian packages are missing and neither root nor sudo is at hand: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
