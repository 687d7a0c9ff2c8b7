#!/usr/bin/env bash
# A save resumed after a restart, through the real engine.exe and the whole demo under Wine:
# the opening story is clicked through to the title; new game runs the select screens (the
# offered name is accepted, chapter 2 and the sea are chosen), which save slot 1 on their own;
# the next message is read; the system menu's save button opens the save screen, a click on
# slot 1 asks the overwrite question and Yes writes game_001.sav (right size, valid sum); the
# close asks the quit question and Yes ends the program. Started again, the title's load entry
# and slot 1 must bring back the game at the saved message: the screen equals, pixel for pixel,
# the one taken before the save.
set -u
. "$(dirname "$0")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
for f in "$bin/engine.exe" "$bin/boxtext.exe" "$bin/closewin.exe" "$tools/demopics" "$tools/cfgwrite" \
         "$demo/script.dat" "$demo/graphic.dat" "$demo/font.dat" "$demo/sound.dat"; do
  [ -f "$f" ] || { echo "resume: $f is missing"; exit 1; }
done
folder="E2EResume$$"
title="E2E Resume"
name="$title (64-bit)"
cleanup_extra() { rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"; }

# The demo under a title and save folder of this test's own.
w=800 h=600
game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/font.dat" "$demo/sound.dat" "$demo/script.dat" "$game/base/"
sed -e "s/^windowTitle = .*/windowTitle = $title/" -e "s/^myGamesFolder = .*/myGamesFolder = $folder/" \
    "$ENGINE_SOURCE_DIR/demo/config/config.txt" >"$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "resume: cfgwrite failed"; exit 1; }
# The title with its seven entries unlocked, as the opening leaves it.
"$tools/demopics" title "$game/base" $w $h 0x1FC -1 "$work/title.bmp" || { echo "resume: demopics failed"; exit 1; }

# 0 when shots (or pictures, with their extension) $1 and $2 are equal.
same() { [ "$(compare -metric AE "$work/$1" "$work/$2" null: 2>&1)" = 0 ]; }
whole() { same "$1.png" "$2.png"; }
# Clicks through the opening story (pages and the choice's first item) until the title shows.
to_title() {
  local i
  for i in $(seq 1 90); do
    click 110 534
    shot title && same title.bmp title.png && return 0
  done
  fail "$1: the title did not appear after the opening"
  return 1
}
# size, sum state and kind of a game data file.
inspect() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
rec = bytearray(b[:212254])
stored = struct.unpack_from('<I', rec, 212250)[0] if len(rec) == 212254 else None
rec[212250:212254] = b'\0\0\0\0'
ok = stored is not None and (~sum(rec) & 0xFFFFFFFF) == stored
print(len(b), 'sum-ok' if ok else 'sum-bad', struct.unpack_from('<I', b, 4)[0] if len(b) >= 8 else -1)
PY
}
savefile() { ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata/game_001.sav" 2>/dev/null | head -n 1; }
# The save and the load screen's backgrounds at the top right, clear of every slot.
save_screen="20 30 70" load_screen="20 60 40"

# --- run 1: new game, read, save to slot 1, quit ---
saved=""
if run_game "$title" "first run" && to_title "first run"; then
  pass "the opening leads to the title"
  click 400 324                                    # new game
  # The name entry, the chapter select and the map, each known by its background's top left.
  if wait_pixel 5 5 "30 30 70" 30; then
    sleep 0.6
    click 660 420                                  # OK: the offered name
  else
    fail "the name entry did not appear"
  fi
  wait_pixel 5 5 "20 50 40" 15 && { sleep 0.6; click 400 245; } || fail "the chapter select did not appear"
  if wait_pixel 5 5 "120 170 90" 15; then
    sleep 0.8
    xdotool mousemove --window "$win" 598 298; sleep 0.5
    click 598 298                                  # the sea
  else
    fail "the map did not appear"
  fi
  # The script saves slot 1 by itself before its text.
  for _ in $(seq 1 40); do [ -n "$(savefile)" ] && break; sleep 0.25; done
  sav=$(savefile)
  [ -n "$sav" ] && pass "the select script saved slot 1" || fail "no game_001.sav from the script"
  xdotool mousemove --window "$win" 400 300
  settle first 20 whole || fail "the first message did not come to rest"
  click 400 300                                    # read on to the next message
  xdotool mousemove --window "$win" 400 300
  settle read 20 whole || fail "the next message did not come to rest"
  same first.png read.png && fail "the click did not advance the message" || pass "the next message is read"
  before=$(stat -c %Y.%s "$sav" 2>/dev/null; md5sum <"$sav" 2>/dev/null)

  # The system menu slides in from the tab at the right edge; its first button saves.
  xdotool mousemove --window "$win" 794 100; sleep 0.6
  xdotool mousemove --window "$win" 640 40; sleep 0.3
  click 640 40
  if wait_pixel 790 5 "$save_screen" 20; then
    pass "the menu's save button opens the save screen"
    sleep 0.6
    click 76 86                                    # slot 1, already written: the overwrite question
    settle question 10 whole
    click 340 320                                  # its first button, yes
    for _ in $(seq 1 40); do
      [ "$(stat -c %Y.%s "$sav" 2>/dev/null; md5sum <"$sav" 2>/dev/null)" != "$before" ] && break
      sleep 0.25
    done
    if [ "$(stat -c %Y.%s "$sav" 2>/dev/null; md5sum <"$sav" 2>/dev/null)" != "$before" ]; then
      sleep 0.5
      read -r size sum kind <<<"$(inspect "$sav")"
      [ "$size" = 262144 ] && [ "$sum" = sum-ok ] && [ "$kind" = 1 ] && { pass "game_001.sav: size, sum and kind"; saved=1; } \
        || fail "game_001.sav: $size $sum $kind"
    else
      fail "yes to the overwrite question did not rewrite game_001.sav"
    fi
    key Escape                                     # back to the game
    wait_pixel 790 5 "$(pixel read 790 5)" 15 || fail "the save screen did not return to the game"
  else
    fail "the save screen did not open"
  fi
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$name" || fail "closewin found no window"
  answer_quit "$title" && wait_exit "$main" 20
  [ "$code" = 0 ] && pass "the game ended with 0 after the quit question" || fail "the first run ended with '$code'"
fi

# --- run 2: title, load, slot 1 ---
if [ -n "$saved" ] && run_game "$title" "second run" && to_title "second run"; then
  click 400 384                                    # load
  if wait_pixel 790 5 "$load_screen" 20; then
    pass "the title's load entry opens the load screen"
    sleep 0.6
    click 76 86
    xdotool mousemove --window "$win" 400 300
    ok=""
    for _ in $(seq 1 40); do
      sleep 0.5
      shot resumed && same read.png resumed.png && { ok=1; break; }
    done
    [ -n "$ok" ] && pass "slot 1 resumes at the saved message, equal to the screen before the save" \
      || fail "the loaded game differs from the screen before the save"
  else
    fail "the load screen did not open"
  fi
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$name" || fail "closewin found no window"
  answer_quit "$title" && wait_exit "$main" 20
  [ "$code" = 0 ] && pass "the second run ended with 0" || fail "the second run ended with '$code'"
fi

if [ "$fails" -ne 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-resume" && cp "$work"/*.png "$work/engine.log" "$ENGINE_WIN_BUILD/e2e-resume/" 2>/dev/null
fi
[ "$fails" -eq 0 ] && echo "resume: all passed"
exit $fails
