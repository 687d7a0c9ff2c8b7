#!/usr/bin/env bash
# The save and load screen of the real engine.exe under Wine: a small script shows the demo's
# background and opens the save screen with the mode call; a click on slot 1 writes
# game_001.sav of the right size with a valid sum and the slot then shows its thumbnail. After a
# restart the slot still shows it, while a damaged copy in slot 2 shows as an empty slot.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
cleanup_extra() { [ -n "${store:-}" ] && rm -rf "$store"; }
[ -n "${DISPLAY:-}" ] || { echo "saveload: no display (start tools/wine/session.sh first)"; exit 1; }
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/cfgwrite" "$tools/sasm" "$demo/graphic.dat"; do
  [ -f "$f" ] || { echo "saveload: $f is missing"; exit 1; }
done
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$game/base/"
folder="E2ESaveLoad$$"
# The demo's save-screen block with a system block of its own: no sound, no quit question.
{
  cat <<CFG
[system]
windowTitle = E2E SaveLoad
myGamesFolder = $folder
frameSleepMs = 10
workMemoryMB = 16
confirmQuit = 0
screenWidth = 800
screenHeight = 600
soundEngineKind = 1
systemSound = -1 -1 -1 -1 -1
systemFontSource = -1 -1 -1
captionFont = -1
numberFont = -1
textFont = -1
CFG
  awk '/^\[/ { on = ($0 == "[savedata]") } on' "$src/demo/config/config.txt"
} > "$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "saveload: cfgwrite failed"; exit 1; }
# Entry 0: the background faded in, then the save screen; the game stays after it.
cat > "$work/00_save.s" <<'S'
    push4 0, "graphic.dat", 50, 0
    push2 1, 0
    gLoad
    push3 0, 0, 0
    gDimColor
    push4 100, 0, 30, 0
    gDim
    wait 60
    push1 3
    modeCall
stay:
    wait 1
    jmp stay
S
"$tools/sasm" pack "$game/base/script.dat" "$work/00_save.s" || { echo "saveload: sasm failed"; exit 1; }
title='^E2E SaveLoad \(64-bit\)$'

# Colour of a client pixel as "r g b" (the window's own screenshot).
pixel() { # x y
  convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null
}
shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
# Waits up to $3 seconds for the client pixel ($1, $2) to be the colour $4.
wait_pixel() {
  local i
  for i in $(seq 1 $(($3 * 2))); do
    shot && [ "$(pixel "$1" "$2")" = "$4" ] && return 0
    sleep 0.5
  done
  return 1
}
# The save screen's background colour at the top right, clear of every slot.
save_screen="20 30 70"
# The centre of slot position p's thumbnail: rows 10 and 11 at (20, 30) and (410, 30), the
# thumbnail at (8, 20) inside, 96 x 72. An empty slot shows the fill of its picture.
empty_slot="60 70 110"
thumb_1="76 86"
thumb_2="466 86"

start_game() { # label
  wine_run "$game/engine.exe" >>"$work/engine.log" 2>&1 &
  main=$!
  pids+=("$main")
  win=$(wait_window "$title" 30) || { fail "$1: the window did not appear"; return 1; }
  xdotool mousemove --window "$win" 790 300
  wait_pixel 790 5 30 "$save_screen" || { fail "$1: the save screen did not open ($(pixel 790 5))"; return 1; }
  sleep 1   # the fade in and the page slide
  shot
}
stop_game() { # label
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E SaveLoad (64-bit)" || fail "$1: closewin found no window"
  wait_exit "$main" 30 || fail "$1: the game did not end"
  [ "$code" = 0 ] && pass "$1: the game ended with 0" || fail "$1: exit code $code"
}
# size, sum state and kind of a game data file.
inspect() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
rec = bytearray(b[:212254])
stored = struct.unpack_from('<I', rec, 212250)[0]
rec[212250:212254] = b'\0\0\0\0'
ok = (~sum(rec) & 0xFFFFFFFF) == stored
print(len(b), 'sum-ok' if ok else 'sum-bad', struct.unpack_from('<I', b, 4)[0])
PY
}

# 1. Save into slot 1 with a click.
if start_game "first start"; then
  [ "$(pixel $thumb_1)" = "$empty_slot" ] && pass "slot 1 starts empty" || fail "slot 1 before the save: $(pixel $thumb_1)"
  read -r cx cy <<<"$(echo $thumb_1)"
  xdotool mousemove --window "$win" "$cx" "$cy"; sleep 0.3
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.2
  if ! sav=$(wait_save "$folder" game_001.sav 10); then
    fail "no game_001.sav after the click"
  else
    store=$(dirname "$(dirname "$sav")")
    sleep 0.5
    read -r size sum kind <<<"$(inspect "$sav")"
    [ "$size" = 262144 ] && [ "$sum" = sum-ok ] && [ "$kind" = 1 ] && pass "game_001.sav: size, sum and kind" \
      || fail "game_001.sav: $size $sum $kind"
    [ -z "$(ls "$store/savedata/"*.new~ 2>/dev/null)" ] && pass "no temporary file left" || fail "a temporary file is left"
    [ -f "$store/savedata/system.sav" ] && pass "system.sav written with the save" || fail "no system.sav"
    xdotool mousemove --window "$win" 790 300; sleep 1
    shot
    [ "$(pixel $thumb_1)" != "$empty_slot" ] && pass "slot 1 shows the thumbnail at once" \
      || fail "slot 1 after the save still shows the empty picture"
  fi
  stop_game "first start"
fi

# 2. A damaged copy in slot 2; after a restart slot 1 still shows its save and slot 2 is empty.
if [ -n "${sav:-}" ]; then
  cp "$sav" "$store/savedata/game_002.sav"
  printf '\x01' | dd of="$store/savedata/game_002.sav" bs=1 seek=5000 conv=notrunc 2>/dev/null
  if start_game "second start"; then
    [ "$(pixel $thumb_1)" != "$empty_slot" ] && pass "slot 1 keeps its thumbnail after the restart" \
      || fail "slot 1 is empty after the restart"
    [ "$(pixel $thumb_2)" = "$empty_slot" ] && pass "the damaged slot 2 shows as empty" \
      || fail "slot 2 shows $(pixel $thumb_2)"
    stop_game "second start"
  fi
fi

if [ "$fails" != 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-saveload" && cp "$work/shot.png" "$work/engine.log" "$ENGINE_WIN_BUILD/e2e-saveload/" 2>/dev/null
fi
echo "$fails failure(s)"
[ "$fails" = 0 ]
