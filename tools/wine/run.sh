#!/usr/bin/env bash
# Runs a Windows program under Wine with the build's own prefix and code page 932.
#   run.sh --prefix DIR program.exe [args...]
# When a session is running (tools/wine/session.sh start), its display and audio are used.
set -u
prefix=""
if [ "${1:-}" = "--prefix" ]; then prefix=$2; shift 2; fi
[ -n "$prefix" ] || prefix=${WINEPREFIX:-}
[ -n "$prefix" ] || { echo "run.sh: no prefix" >&2; exit 2; }
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
env_file="$(dirname "$prefix")/wine-session.env"
if [ -f "$env_file" ]; then
  # shellcheck disable=SC1090
  . "$env_file"
fi
export WINEPREFIX="$prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ ! -f "$prefix/system.reg" ]; then
  "$(dirname "${BASH_SOURCE[0]}")/session.sh" prefix "$prefix" >&2 || exit 2
fi
wine=$(command -v wine64 || command -v wine)
if [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
# Code page 932 for the ANSI functions (no system locale is needed for Wine to use it).
exec env LC_ALL=ja_JP.UTF-8 "$wine" "$@"
