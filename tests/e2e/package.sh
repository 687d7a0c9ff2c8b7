#!/usr/bin/env bash
# The zip a player gets: tools/package.sh makes it from the builds; it is unpacked into a
# fresh folder and played in a fresh Wine prefix, with none of the build's paths: the demo
# boots into its opening scene, whose first page at rest must equal the native composition,
# and a close answered Yes ends the program with 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
[ -n "${DISPLAY:-}" ] || { echo "package: no display (start tools/wine/session.sh first)"; exit 1; }
# The session's audio sink, so that the sound device opens as on a player's machine.
[ -f "$ENGINE_WIN_BUILD/wine-session.env" ] && . "$ENGINE_WIN_BUILD/wine-session.env"
tools="$ENGINE_HOST_BUILD/bin"

fresh="$work/prefix"
# The fresh prefix's own server ends before its folder goes.
cleanup_extra() { [ -d "$fresh" ] && WINEPREFIX="$fresh" "$server" -k >/dev/null 2>&1; }
trap 'cleanup_extra; cleanup' EXIT
play_run() { "$ENGINE_WINE" --prefix "$fresh" "$@"; }

"$ENGINE_SOURCE_DIR/tools/package.sh" "$ENGINE_HOST_BUILD" "$ENGINE_WIN_BUILD" "$work/game.zip" >/dev/null \
  || { echo "package: tools/package.sh failed"; exit 1; }
listing=$(unzip -Z1 "$work/game.zip")
for f in engine.exe Trevix.exe base/config.dat base/graphic.dat base/script.dat base/sound.dat; do
  printf '%s\n' "$listing" | grep -qx "$f" || fail "the zip lacks $f"
done
play="$work/play"
mkdir -p "$play"
unzip -q "$work/game.zip" -d "$play" || { echo "package: unzip failed"; exit 1; }
"$ENGINE_SOURCE_DIR/tools/wine/session.sh" prefix "$fresh" || { echo "package: no fresh prefix"; exit 1; }

# The demo's opening scene with its first page of text at rest, as the native build runs it.
"$tools/demopics" story "$play/base" "$work/native.bmp" || { echo "package: story failed"; exit 1; }

title='^Corvasse \(64-bit\)$'
play_run "$play/engine.exe" >"$work/engine.log" 2>&1 &
main=$!; pids+=("$main")
if ! w=$(wait_window "$title" 60); then
  fail "the game window did not appear"
else
  wait_same "$w" "$work/native.bmp" 20 && pass "the unpacked demo's opening equals the native composition" \
    || fail "the unpacked demo's screen differs from the native composition: $diff pixels"
  lit=$(convert "$work/shot.png" -format '%[fx:int(255*maxima)]' info: 2>/dev/null)
  [ -n "$lit" ] && [ "$lit" -gt 0 ] && pass "the screen is not black" || fail "the screen is black"

  play_run "$ENGINE_WIN_BUILD/bin/closewin.exe" QEV_ADV_TWL "Corvasse (64-bit)" || fail "closewin found no window"
  if box=$(other_window "$title" "$w" 10); then
    press "$box" y
    wait_exit "$main" 20 && [ "$code" = 0 ] && pass "the game ended with 0" || fail "exit code '$code'"
  else
    fail "the quit question did not appear"
  fi
fi
if [ "$fails" -ne 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-package" && cp "$work"/*.bmp "$work"/*.png "$work/engine.log" \
    "$ENGINE_WIN_BUILD/e2e-package/" 2>/dev/null
fi
[ "$fails" -eq 0 ] && echo "package: all passed"
exit $fails
