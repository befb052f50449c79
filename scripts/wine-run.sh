#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own:
#   scripts/wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# Everything Wine keeps goes into PREFIX (made on first use), never into
# the user's home: its home and XDG folders point inside PREFIX, and Wine
# writes no menu entries (winemenubuilder off) and fetches nothing (no Mono,
# no Gecko). The build uses it to run its tools and tests; the tests use it
# to run the game. WINEDEBUG stays quiet unless it is set.
set -euo pipefail
prefix=${1:?usage: $0 PREFIX PROGRAM [ARGUMENTS...]}
shift
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
export WINEPREFIX="$prefix/root" WINEARCH=win64
export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/home/.config" XDG_DATA_HOME="$prefix/home/.local/share"
export XDG_CACHE_HOME="$prefix/home/.cache"
unset XDG_PICTURES_DIR XDG_DOCUMENTS_DIR XDG_DESKTOP_DIR XDG_RUNTIME_DIR
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$HOME"
wine=$(command -v wine64 || command -v wine || true)
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -n "$wine" ] || { echo "wine-run.sh: Wine is not installed" >&2; exit 127; }
# The prefix is made once; programs started at the same time wait for it.
if [ ! -f "$WINEPREFIX/.complete" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.complete" ]; then
      "$wine" wineboot -i >/dev/null 2>&1 || true
      wineserver -w 2>/dev/null || true
      touch "$WINEPREFIX/.complete"
    fi
  ) 9>"$prefix/.lock"
fi
exec "$wine" "$@"
