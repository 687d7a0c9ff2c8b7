#!/usr/bin/env bash
# Makes the play folder into a zip that a player copies to Windows: engine.exe, Trevix.exe and
# base\ at the top of the archive.
#   package.sh [NATIVE_BUILD WIN_BUILD] OUT.zip
# The builds default to the trees play.sh makes (build/play-native, build/play-win); the native
# build gives the demo's data (demo/base), the Windows build the programs (bin/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -eq 3 ]; then
  native=$1 win=$2 out=$3
elif [ $# -eq 1 ]; then
  native="$root/build/play-native" win="$root/build/play-win" out=$1
else
  echo "usage: package.sh [NATIVE_BUILD WIN_BUILD] OUT.zip" >&2; exit 2
fi
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
"$root/tools/layout_game.sh" "$win/bin/engine.exe" "$win/bin/Trevix.exe" "$native/demo/base" "$stage/game"
rm -f "$out"
(cd "$stage/game" && zip -q -r -X "$out" engine.exe Trevix.exe base)
echo "package: $out"
