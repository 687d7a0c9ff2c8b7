#!/usr/bin/env bash
# The option screen reached from the title in the real engine.exe under Wine: the title's options
# entry opens it (equal to the native page of a new system data file), a click on the fastest
# message speed and the back button return to the title, and system.sav then holds speed 0.
# After a restart the title's options entry shows the changed page, equal to the page that
# demopics composes natively from the saved system.sav.
set -u
. "$(dirname "$0")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
src="${ENGINE_SOURCE_DIR:?}"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/demopics" "$tools/cfgwrite" "$tools/sasm" \
         "$demo/graphic.dat" "$demo/font.dat"; do
  [ -f "$f" ] || { echo "title_option: $f is missing"; exit 1; }
done
folder="E2ETitleOption$$"
title="E2E Title Option"
cleanup_extra() { rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"; }

w=800 h=600
game="$work/game"
mkdir -p "$game/base" "$work/script"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/font.dat" "$game/base/"
# The demo's title and option blocks with saving on; no sound, no quit question; the option page's numbers in
# the atlas of system font 1 so that the native page draws them the same way.
{
  cat <<CFG
[system]
windowTitle = $title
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
  awk '/^\[/ { on = ($0 == "[title]" || $0 == "[option]") } on' "$src/demo/config/config.txt" |
    sed -e 's/^@1240 i32 = .*/@1240 i32 = -1/'
} >"$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "title_option: cfgwrite failed"; exit 1; }
# Opening entries 0 and 1 end at once, the demo's entries 2 to 5 (2 unlocks the title's
# entries), 6 and 7 end at once.
printf '    ret\n' >"$work/script/ret.s"
"$tools/sasm" pack "$game/base/script.dat" "$work/script/ret.s" "$work/script/ret.s" \
  "$src"/demo/script/0[2-5]_*.s "$work/script/ret.s" "$work/script/ret.s" >/dev/null \
  || { echo "title_option: sasm failed"; exit 1; }
"$tools/demopics" title "$game/base" $w $h 0x1FC -1 "$work/title.bmp" &&
  "$tools/demopics" option "$game/base" $w $h - "$work/native_new.bmp" || { echo "title_option: demopics failed"; exit 1; }

# Polls screenshots (pointer at a spot clear of every button) for up to $2 half seconds until
# one equals $1; the last difference goes to $diff.
wait_frame() {
  local i
  diff=none
  xdotool mousemove --window "$win" 20 20
  for i in $(seq 1 "$2"); do
    sleep 0.5
    import -window "$win" "$work/shot.png" 2>/dev/null || continue
    diff=$(compare -metric AE "$1" "$work/shot.png" null: 2>&1)
    [ "$diff" = 0 ] && return 0
  done
  mkdir -p "$ENGINE_WIN_BUILD/e2e-title_option" && cp "$1" "$work/shot.png" "$ENGINE_WIN_BUILD/e2e-title_option/" 2>/dev/null
  return 1
}
start() { # label
  wine_run "$game/engine.exe" >>"$work/engine.log" 2>&1 &
  main=$!
  pids+=("$main")
  win=$(wait_window "^$title \\(64-bit\\)\$" 30) || { fail "$1: the game window did not appear"; return 1; }
  wait_frame "$work/title.bmp" 30 || { fail "$1: the title did not appear ($diff pixels)"; return 1; }
}
stop() { # label
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$title (64-bit)" || fail "$1: closewin found no window"
  wait_exit "$main" 20
  [ "$code" = 0 ] && pass "$1: the game ended with 0" || fail "$1: exit code '$code'"
}
speed_of() { # system.sav -> "sum-ok|sum-bad speed"
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
if len(b) < 394720:
    print('short', -1)
    sys.exit()
rec = bytearray(b[:394720])
stored = struct.unpack_from('<I', rec, 394716)[0]
rec[394716:394720] = b'\0\0\0\0'
print('sum-ok' if (~sum(rec[40:]) & 0xFFFFFFFF) == stored else 'sum-bad', struct.unpack_from('<I', b, 44)[0])
PY
}

# Run 1: title -> options -> fastest speed -> back to the title.
if start "first run"; then
  click 400 444                                    # the title's options entry
  wait_frame "$work/native_new.bmp" 30 && pass "the title's options entry opens the option page" \
    || fail "the option page differs from the native page of new settings: $diff pixels"
  click 305 78                                     # message speed 0
  click 690 538                                    # back
  wait_frame "$work/title.bmp" 30 && pass "back returns to the title" || fail "no title after back: $diff pixels"
  sav=$(ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata/system.sav" 2>/dev/null | head -n 1)
  if [ -n "$sav" ]; then
    read -r sum speed <<<"$(speed_of "$sav")"
    [ "$sum" = sum-ok ] && [ "$speed" = 0 ] && pass "system.sav holds message speed 0" || fail "system.sav: $sum speed $speed"
    cp "$sav" "$work/saved.sav"
  else
    fail "no system.sav after leaving the option screen"
  fi
  stop "first run"
fi

# Run 2: the title's options entry shows the saved settings.
if [ -f "$work/saved.sav" ]; then
  "$tools/demopics" option "$game/base" $w $h "$work/saved.sav" "$work/native_saved.bmp" \
    || { echo "title_option: demopics failed"; exit 1; }
  cmp -s "$work/native_new.bmp" "$work/native_saved.bmp" && fail "the changed page looks like the first one"
  if start "second run"; then
    click 400 444
    wait_frame "$work/native_saved.bmp" 30 && pass "after the restart the option page shows the change" \
      || fail "the option page after the restart differs from the native page: $diff pixels"
    stop "second run"
  fi
fi
[ "$fails" -eq 0 ] && echo "title_option: all passed"
exit $fails
