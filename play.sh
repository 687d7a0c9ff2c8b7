#!/usr/bin/env bash
# Builds the demo game and plays it under Wine:
#   1. installs what is missing (tools/setup-deps.sh);
#   2. builds the native tools and the demo's content (build/play-native);
#   3. cross-builds engine.exe and Trevix.exe (build/play-win);
#   4. lays out build/game/ (engine.exe, Trevix.exe and base\; tools/package.sh zips the same);
#   5. starts a Wine session (a virtual display when there is none) and runs engine.exe until
#      its window is closed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$root"
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))

bash tools/setup-deps.sh

native="$root/build/play-native"
win="$root/build/play-win"
game="$root/build/game"

echo "=== native tools and demo content"
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_SANITIZE=OFF >/dev/null
cmake --build "$native" -j "$jobs" --target demo_content iconwrite trevixicon

echo "=== engine.exe and Trevix.exe"
cmake -S "$root" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DENGINE_HOST_BUILD="$native" >/dev/null
cmake --build "$win" -j "$jobs" --target engine trevix

echo "=== build/game"
tools/layout_game.sh "$win/bin/engine.exe" "$win/bin/Trevix.exe" "$native/demo/base" "$game"

echo "=== playing (close the window to end)"
tools/wine/session.sh start "$win"
trap 'tools/wine/session.sh stop "$win"' EXIT
set +e
tools/wine/run.sh --prefix "$win/wineprefix" "$game/engine.exe"
code=$?
set -e
echo "engine.exe ended with exit code $code"
exit "$code"
