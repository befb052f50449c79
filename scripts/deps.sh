#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the tests) need,
# when any of them is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev
            libfreetype-dev fonts-dejavu-core hershey-fonts-data console-setup-linux)
test_pkgs=(libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev python3
           xvfb xdotool imagemagick x11-apps x11-utils x11-xserver-utils libfaketime
           openbox dpkg-dev lintian desktop-file-utils appstream fakeroot file groff-base)

pkgs=("${build_pkgs[@]}")
if [ "${1:-}" = "test" ]; then pkgs+=("${test_pkgs[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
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
