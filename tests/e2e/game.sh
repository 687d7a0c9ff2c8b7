#!/usr/bin/env bash
# The real engine.exe under Wine with the demo content: the boot hands over to the game mode,
# which runs the opening script; the script loads the scene into the layers, fades it in and
# shows its first page of text. Once that page is at rest, a screenshot of the window's client
# area must equal, pixel for pixel, surface 0 as the native demopics runs the same script. Then
# the window is closed and the program must end with 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
[ -n "${DISPLAY:-}" ] || { echo "game: no display (start tools/wine/session.sh first)"; exit 1; }
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/demopics" "$tools/cfgwrite" \
         "$demo/graphic.dat" "$demo/script.dat" "$demo/font.dat"; do
  [ -f "$f" ] || { echo "game: $f is missing"; exit 1; }
done

# The game folder: engine.exe, the demo's pictures, scripts and fonts, a configuration without sound
# and without the quit question, at the demo's 800 x 600.
w=800 h=600
game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/script.dat" "$demo/font.dat" "$game/base/"
cat > "$work/config.txt" <<CFG
[system]
windowTitle = E2E Game
myGamesFolder = E2EGame
frameSleepMs = 10
workMemoryMB = 16
confirmQuit = 0
screenWidth = $w
screenHeight = $h
soundEngineKind = 1
systemSound = -1 -1 -1 -1 -1
systemFontSource = -1 -1 -1
CFG
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "game: cfgwrite failed"; exit 1; }
# The scene with its first page of text at rest.
"$tools/demopics" story "$game/base" "$work/native.bmp" || { echo "game: story failed"; exit 1; }

if run_game "E2E Game" "game" 20; then
  # The fade takes half a second at 60 frames a second; the scene then stays. Poll until the
  # screen equals the native frame, so a slow start-up under load does not fail the test.
  if wait_same "$win" "$work/native.bmp" 15; then
    pass "the opening scene on screen equals the native composition"
  else
    fail "the screen differs from the native composition: $diff pixels"
    mkdir -p "$ENGINE_WIN_BUILD/e2e-game" && cp "$work/native.bmp" "$work/shot.png" "$work/engine.log" \
      "$ENGINE_WIN_BUILD/e2e-game/" 2>/dev/null
  fi
  # The picture is no black screen: the sky at the top, the window frame near the bottom.
  top=$(convert "$work/shot.png" -format '%[fx:int(255*p{400,5}.b)]' info: 2>/dev/null)
  [ -n "$top" ] && [ "$top" -gt 100 ] && pass "the sky is blue at the top" || fail "top of the screen is not the sky ($top)"

  wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E Game (64-bit)" || fail "closewin found no window"
  wait_exit "$main" 20
  [ "$code" = 0 ] && pass "the game ended with 0 after the close" || fail "the game did not end with 0 ($code)"
fi
[ "$fails" -eq 0 ] && echo "game: all passed"
exit $fails
