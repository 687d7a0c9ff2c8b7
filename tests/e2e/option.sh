#!/usr/bin/env bash
# The option screen of the real engine.exe under Wine: the script's mode call opens it over the
# demo's configuration and pictures; a click on the fastest message speed and a drag of the
# music knob to half its track change the settings; leaving writes them into system.sav at
# their offsets. After a restart the screen shows the changed settings: the screenshot equals
# the page that demopics composes natively from the same system.sav, as the first visit equals
# the page of a new system data file.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
[ -n "${DISPLAY:-}" ] || { echo "option: no display (start tools/wine/session.sh first)"; exit 1; }
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
source_config="$(dirname "${BASH_SOURCE[0]}")/../../demo/config/config.txt"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/demopics" "$tools/cfgwrite" "$tools/sasm" \
         "$demo/graphic.dat" "$demo/font.dat" "$source_config"; do
  [ -f "$f" ] || { echo "option: $f is missing"; exit 1; }
done
cleanup_extra() { [ -n "${store:-}" ] && rm -rf "$store"; }

w=800 h=600
folder="E2EOption$$"
title="E2E Option (64-bit)"
game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/font.dat" "$game/base/"
# The demo's option block; saving on; the numbers in the atlas of system font 1 so the native
# page draws them the same way.
{
  cat <<CFG
[system]
windowTitle = E2E Option
myGamesFolder = $folder
frameSleepMs = 10
workMemoryMB = 16
confirmQuit = 0
screenWidth = $w
screenHeight = $h
soundEngineKind = 1
systemSound = -1 -1 -1 -1 -1
systemFontSource = 0 0 0
numberFont = 1
[savedata]
@0 u32 = 1
CFG
  sed -n '/^\[option\]/,/^\[/p' "$source_config" | grep -v '^\[[a-z]*\]$' | sed '1i [option]'
} > "$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "option: cfgwrite failed"; exit 1; }
# The opening script opens the option screen, then waits for ever.
cat > "$work/00_open.s" <<'S'
    wait 5
    push1 4
    modeCall
stay:
    wait 1
    jmp stay
S
"$tools/sasm" pack "$game/base/script.dat" "$work/00_open.s" || { echo "option: sasm failed"; exit 1; }
"$tools/demopics" option "$game/base" $w $h - "$work/native_new.bmp" || { echo "option: compose failed"; exit 1; }

start_game() { # label; sets $main and $win
  wine_run "$game/engine.exe" >"$work/engine-$1.log" 2>&1 &
  main=$!
  pids+=("$main")
  win=$(wait_window "^E2E Option \(64-bit\)$" 30) || { fail "$1: the window did not appear"; return 1; }
}
# Polls the screen (pointer over no button) until it equals the native page $1.
expect_page() { # native.bmp label
  xdotool mousemove --window "$win" 20 20
  if wait_same "$win" "$1" 20; then
    pass "$2: the option page equals the native composition"
  else
    fail "$2: the screen differs from the native page: $diff pixels"
    mkdir -p "$ENGINE_WIN_BUILD/e2e-option" && cp "$1" "$work/shot.png" "$work"/engine-*.log \
      "$ENGINE_WIN_BUILD/e2e-option/" 2>/dev/null
  fi
}
stop_game() { # label
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$title" || fail "$1: closewin found no window"
  wait_exit "$main" 30 || fail "$1: the game did not end"
  [ "$code" = 0 ] && pass "$1: ended with 0" || fail "$1: exit code $code"
}
at() { xdotool mousemove --window "$win" "$1" "$2"; sleep 0.15; }
press() { xdotool mousedown 1; sleep 0.15; }
release() { xdotool mouseup 1; sleep 0.2; }
# What the settings of a system data file hold: sum check, speed, music volume, SE volume.
inspect() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
rec = bytearray(b[:394720])
stored = struct.unpack_from('<I', rec, 394716)[0]
rec[394716:394720] = b'\0\0\0\0'
ok = (~sum(rec[40:]) & 0xFFFFFFFF) == stored
speed = struct.unpack_from('<I', b, 44)[0]
music, se = struct.unpack_from('<II', b, 44 + 88)
print(len(b), 'sum-ok' if ok else 'sum-bad', speed, music, se)
PY
}

# 1. First start: the page of a new system data file; the fastest speed and half the music volume.
start_game "first start" || exit 1
expect_page "$work/native_new.bmp" "first visit"
at 305 78; press; release                  # message speed 0
at 448 238; press                          # the music knob at 100 % (x 436 to 460)
for x in 420 380 340 310; do at $x 238; done
release
at 690 538; press; release                 # back to the game: the settings are saved
sleep 1.5
stop_game "first start"
sav=$(ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata/system.sav" 2>/dev/null | head -n 1)
if [ -z "$sav" ]; then
  fail "no system.sav under My Games\\$folder\\savedata"
  echo "$fails failure(s)"
  exit 1
fi
store=$(dirname "$(dirname "$sav")")
read -r size sum speed music se <<<"$(inspect "$sav")"
[ "$size" = 1048576 ] && [ "$sum" = sum-ok ] && pass "system.sav whole with a valid sum" || fail "system.sav: $size $sum"
[ "$speed" = 0 ] && pass "message speed 0 at offset 44" || fail "message speed $speed"
[ "$music" = 50 ] && pass "music volume 50 at offset 132" || fail "music volume $music"
[ "$se" = 100 ] && pass "effect volume unchanged" || fail "effect volume $se"

# 2. Restart: the screen shows what was saved.
cp "$sav" "$work/saved.sav"
"$tools/demopics" option "$game/base" $w $h "$work/saved.sav" "$work/native_saved.bmp" \
  || { echo "option: compose failed"; exit 1; }
cmp -s "$work/native_new.bmp" "$work/native_saved.bmp" && fail "the changed page looks like the first one"
start_game "restart" || exit 1
expect_page "$work/native_saved.bmp" "after the restart"
stop_game "restart"

echo "$fails failure(s)"
[ "$fails" = 0 ]
