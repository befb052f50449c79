#!/usr/bin/env bash
# Runs the README's commands as a newcomer on a brand-new Debian 12 would:
# a minimal bookworm root made by debootstrap, this project cloned into it
# with git, then ./test.sh and ./run.sh --version inside, as root.
#   scripts/fresh-check.sh [REF]      REF defaults to the current commit
# QV_FRESH_DIR holds the roots (default /var/tmp/quarvellon-fresh): base/ is
# the untouched debootstrap result, kept for the next run; root/ is a copy of
# it made anew for every run. QV_FRESH_NEW=1 makes base/ anew as well.
# QV_FRESH_MIRROR names the Debian archive (default http://deb.debian.org/debian).
# Needs root, debootstrap and the network to Debian's archive and npm.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
ref=${1:-HEAD}
dir=${QV_FRESH_DIR:-/var/tmp/quarvellon-fresh}
mirror=${QV_FRESH_MIRROR:-http://deb.debian.org/debian}
security=${mirror%/debian}/debian-security

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: run as root (debootstrap and chroot need it)" >&2
  exit 1
fi
command -v debootstrap >/dev/null || { echo "fresh-check: debootstrap is missing (apt-get install debootstrap)" >&2; exit 1; }
commit=$(git -C "$here" rev-parse --verify "$ref^{commit}")
gitdir=$(cd "$here" && cd "$(git rev-parse --git-common-dir)" && pwd)

base=$dir/base
root=$dir/root
mkdir -p "$dir"
if [ "${QV_FRESH_NEW:-0}" = 1 ] || [ ! -f "$base/.debootstrap-done" ]; then
  rm -rf "$base"
  echo "fresh-check: debootstrap bookworm into $base"
  debootstrap --variant=minbase bookworm "$base" "$mirror"
  # A Debian 12 as installed: the point releases and security updates too.
  cat >"$base/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
  touch "$base/.debootstrap-done"
fi

mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${mounts[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
bind() { # bind SOURCE TARGET [ro]
  mkdir -p "$2"
  mount --bind "$1" "$2"
  mounts+=("$2")
  if [ "${3:-}" = ro ]; then mount -o remount,bind,ro "$2"; fi
}

echo "fresh-check: fresh copy of the root in $root"
# Never remove a root while anything is still mounted inside it.
if findmnt -rn -o TARGET | grep -q "^$root/"; then
  echo "fresh-check: something is still mounted under $root; unmount it first" >&2
  exit 1
fi
rm -rf "$root"
cp -a "$base" "$root"
rm -f "$root/.debootstrap-done"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/proc" "$root/sys"
mount -t proc proc "$root/proc"; mounts+=("$root/proc")
mount -t sysfs sysfs "$root/sys"; mounts+=("$root/sys")
bind /dev "$root/dev"
bind /dev/pts "$root/dev/pts"
bind /dev/shm "$root/dev/shm"
# The project's history, read-only, to clone from.
bind "$gitdir" "$root/mnt/quarvellon.git" ro

# Certificate authorities this machine added to its own trust (a network
# behind a TLS proxy) are trusted inside too, for the npm registry.
extra_env=()
local_cas=(/usr/local/share/ca-certificates/*.crt)
if [ -e "${local_cas[0]}" ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp "${local_cas[@]}" "$root/usr/local/share/ca-certificates/"
  extra_env=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
fi
inside() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 "${extra_env[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
start=$(date +%s)
echo "fresh-check: git clone of $commit"
inside bash -euc 'export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null
  update-ca-certificates >/dev/null
  git -c safe.directory="*" clone -q --no-local /mnt/quarvellon.git /root/quarvellon
  git -C /root/quarvellon checkout -q --detach "$1"' _ "$commit"
echo "fresh-check: ./test.sh"
inside bash -euc 'cd /root/quarvellon && ./test.sh'
echo "fresh-check: ./run.sh --version"
inside bash -euc 'cd /root/quarvellon && ./run.sh --version'
echo "fresh-check: passed in $(( $(date +%s) - start )) s on a fresh Debian 12 (commit $commit)"
