#!/usr/bin/env bash
# The select screens in the real engine.exe under Wine, driven by xdotool through the demo's
# select script (07_select.s, run after the demo's scene): the name entry offers "ユウ", which is
# deleted and "カイ" typed on the katakana page; chapter 2 is chosen; on the map the second area
# is clicked. That area's scene (the sea) must then be on screen, and the game the script saves
# right after the choices must hold the typed name in string variable 0 and the area in
# variable 504. The message window is not drawn by this build, so the name is read from the
# saved game rather than from the next message.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/demo"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/cfgwrite" "$tools/sasm" "$demo/graphic.dat" \
         "$demo/font.dat" "$src/script/01_scene.s" "$src/script/07_select.s" "$src/config/config.txt"; do
  [ -f "$f" ] || { echo "select: $f is missing"; exit 1; }
done
folder=E2ESelect
store=""
cleanup_extra() { [ -n "$store" ] && rm -rf "$store"; }

game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/font.dat" "$game/base/"
# The demo's select sections with a system block without sound or the quit question, and saves
# switched on.
cat > "$work/config.txt" <<CFG
[system]
windowTitle = E2E Select
myGamesFolder = $folder
frameSleepMs = 10
workMemoryMB = 16
confirmQuit = 0
screenWidth = 800
screenHeight = 600
soundEngineKind = 1
systemSound = -1 -1 -1 -1 -1
systemFontSource = -1 -1 -1
[savedata]
@0 u32 = 1
CFG
awk '/^\[/ { keep = ($0 == "[nameentry]" || $0 == "[chapter]" || $0 == "[map]") } keep' \
  "$src/config/config.txt" >> "$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "select: cfgwrite failed"; exit 1; }
# Entry 0 goes straight to the demo's scene and then to the select script (entry 7).
printf '    taskcall "", 1\n    taskcall "", 7\nstay:\n    wait 1\n    jmp stay\n' > "$work/00_start.s"
printf '    ret\n' > "$work/empty.s"
"$tools/sasm" pack "$game/base/script.dat" "$work/00_start.s" "$src/script/01_scene.s" \
  "$work/empty.s" "$work/empty.s" "$work/empty.s" "$work/empty.s" "$work/empty.s" "$src/script/07_select.s" || { echo "select: sasm failed"; exit 1; }
rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"

# The colour at (x, y) of a screenshot as "r g b".
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info: \
    2>/dev/null
}
# Waits up to $4 seconds until the pixel at ($1, $2) is within 12 of the colour $3 ("r g b").
wait_colour() {
  local i c=""
  for i in $(seq 1 $(($4 * 4))); do
    sleep 0.25
    import -window "$win" "$work/shot.png" 2>/dev/null || continue
    c=$(pixel "$work/shot.png" "$1" "$2")
    python3 - "$c" "$3" <<'PY' && return 0
import sys
a = [int(v) for v in sys.argv[1].split()]
b = [int(v) for v in sys.argv[2].split()]
sys.exit(0 if len(a) == 3 and all(abs(x - y) <= 12 for x, y in zip(a, b)) else 1)
PY
  done
  echo "select: colour at ($1, $2) is [$c], not [$3]"
  return 1
}
click() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.15
  # Held for several frames, also on a loaded machine: the engine reads the button's state once
  # a frame, and a press and release inside one frame is no click.
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}

wine_run "$game/engine.exe" >"$work/engine.log" 2>&1 &
main=$!
pids+=("$main")
win=$(wait_window '^E2E Select \(64-bit\)$' 20) || { fail "the game window did not appear"; exit 1; }

# Name entry: its background's top row, then its main phase a little later.
if wait_colour 5 5 "30 30 70" 30; then
  pass "the name entry is shown over the game"
  sleep 0.6
  for _ in 1 2 3; do click 660 350; done   # delete "ユウ" (the first press moves back only)
  click 660 206                             # katakana
  click 328 148                             # カ (key 5)
  click 152 148                             # イ (key 1)
  click 660 420                             # OK
else
  fail "the name entry did not appear"
fi

# Chapter select: chapter 2.
if wait_colour 5 5 "20 50 40" 15; then
  pass "the chapter select follows"
  sleep 0.6
  click 400 245
else
  fail "the chapter select did not appear"
fi

# Map: after its zoom in, the second area (the sea's).
if wait_colour 5 5 "120 170 90" 15; then
  pass "the map follows"
  sleep 0.8
  xdotool mousemove --window "$win" 598 298
  sleep 0.5
  click 598 298
else
  fail "the map did not appear"
fi

# The sea's scene at the top of the screen (its gradient begins at 30, 90, 220).
if wait_colour 400 2 "30 90 220" 15; then
  pass "the clicked area leads to its scene"
else
  fail "the area's scene is not on screen"
  mkdir -p "$ENGINE_WIN_BUILD/e2e-select" && cp "$work/shot.png" "$work/engine.log" "$ENGINE_WIN_BUILD/e2e-select/" 2>/dev/null
fi

if ! sav=$(wait_save "$folder" game_001.sav 5); then
  fail "the script saved no game"
else
  store=$(dirname "$(dirname "$sav")")
  got=$(python3 - "$sav" <<'PY'
import struct, sys
rec = open(sys.argv[1], 'rb').read()
name = rec[0xaf28:0xaf28 + 64].split(b'\0')[0]
area = struct.unpack_from('<i', rec, 0x2741c + 4 * 504)[0]
print(name.decode('cp932', 'replace'), area)
PY
)
  [ "$got" = "カイ 1" ] && pass "the saved game holds the typed name and the area" || fail "the saved game holds [$got]"
fi

wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E Select (64-bit)" || fail "closewin found no window"
wait_exit "$main" 20
[ "$code" = 0 ] && pass "the game ended with 0 after the close" || fail "the game did not end with 0 ($code)"
[ "$fails" -eq 0 ] && echo "select: all passed"
exit $fails
