#!/usr/bin/env bash
# The whole demo game played through under Wine as a player meets it, in a fresh prefix and a
# fresh storage folder, driven only by synthetic keys and clicks:
#   run 1: the opening (its first page equal to the native composition) to the title (equal to
#          demopics' title); new game: the name entry (the offered "ユウ"), chapter 2 and the
#          sea on the map; the story's first page (equal to demopics' page of entry 9 with that
#          name), quick save, the message log opened and closed, a save by the system menu in
#          slot 2, the first items of both choices: ending A, the movie, and the title again
#          with its home menu entry (equal to demopics' title with it); the home menu, the
#          theatre with its event scene, the album, the music room and the replay; the options:
#          fastest text, the music switched off and the effect volume lowered;
#   run 2 (a restart): load slot 1, quick load, the second items of both choices: ending B;
#          the quit entry, the quit question and exit code 0.
# The null sink's recording must hold the title music, the story's voice with the music and
# the chime, and after the options the voice alone with silence around it. The save files
# (sizes, sums, captions, thumbnails) and the system flags of both endings are checked.
# With E2E_SCREENSHOT set, the story's first page as this run shot it is copied there.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/poll.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
pics="$ENGINE_HOST_BUILD/demo/graphic"
src="${ENGINE_SOURCE_DIR:?}"
for f in "$bin/engine.exe" "$bin/boxtext.exe" "$bin/closewin.exe" "$tools/demopics" "$tools/cfgwrite" \
         "$demo/script.dat" "$demo/graphic.dat" "$demo/font.dat" "$demo/sound.dat" "$demo/opening.avi" \
         "$pics/157.bmp"; do
  [ -f "$f" ] || { echo "playthrough: $f is missing"; exit 1; }
done
started=$(date +%s)
folder="E2EPlay$$"
title="E2E Play"
name="$title (64-bit)"
# A prefix of this test's own, made on first use by the Wine runner.
prefix="$work/prefix"
[ -f "$ENGINE_WIN_BUILD/wine-session.env" ] && . "$ENGINE_WIN_BUILD/wine-session.env"
sink="play_e2e_$$"
module=$(pactl load-module module-null-sink sink_name="$sink") || { echo "playthrough: no sink"; exit 1; }
rec_pid=""
cleanup_extra() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
  pactl unload-module "$module" 2>/dev/null
}
# The prefix's own server ends before the scratch folder that holds the prefix goes.
trap 'WINEPREFIX="$prefix" "$server" -k 2>/dev/null; cleanup' EXIT
export PULSE_SINK="$sink"

w=800 h=600
game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo"/*.dat "$demo/opening.avi" "$game/base/"
sed -e "s/^windowTitle = .*/windowTitle = $title/" -e "s/^myGamesFolder = .*/myGamesFolder = $folder/" \
    "$src/demo/config/config.txt" >"$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "playthrough: cfgwrite failed"; exit 1; }
# The native frames of the checkpoints.
"$tools/demopics" story "$game/base" "$work/opening.bmp" &&
  "$tools/demopics" title "$game/base" $w $h 0x1FC -1 "$work/title.bmp" &&
  "$tools/demopics" title "$game/base" $w $h 0x3FC -1 "$work/title_home.bmp" &&
  "$tools/demopics" story "$game/base" "$work/story.bmp" --entry 9 --name ユウ \
  || { echo "playthrough: demopics failed"; exit 1; }

# Wine makes the prefix before the first window; the recording runs through both games.
WINEPREFIX="$prefix" "$ENGINE_WINE" --prefix "$prefix" cmd /c exit >/dev/null 2>&1
[ -f "$prefix/system.reg" ] || { echo "playthrough: no Wine prefix"; exit 1; }
parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 --latency-msec=50 >"$work/rec.raw" &
rec_pid=$!
recorded() { stat -c %s "$work/rec.raw" 2>/dev/null || echo 0; }
mark() { echo "$1 $(recorded)" >>"$work/marks"; }
# Waits until the recording has grown by $1 seconds since mark $2.
grown() { [ "$(recorded)" -ge "$1" ]; }
hear() {
  local from
  from=$(awk -v m="$2" '$1 == m {print $2}' "$work/marks" | tail -n 1)
  poll 20 grown $((from + $1 * 176400)) || fail "the recording stopped growing after $2"
}

same() { [ "$(compare -metric AE "$work/$1" "$work/$2" null: 2>&1)" = 0 ]; }
whole() { same "$1.png" "$2.png"; }
# Waits up to $3 seconds for the screen to equal the native frame $1 (label $2).
expect() {
  xdotool mousemove --window "$win" 20 20
  if wait_same "$win" "$work/$1" "$3"; then
    pass "$2 equals the native frame"
  else
    fail "$2 differs from the native frame by $diff pixels"
    cp "$work/shot.png" "$work/miss-$1.png"
  fi
}
# The colour of pixel ($2, $3) of BMP or shot $1.
colour() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info: 2>/dev/null
}
# True when the screen shows the background of the screen whose first picture is graphic.dat
# entry $1, at two corners clear of its buttons.
shows() {
  shot scr || return 1
  [ "$(pixel scr 5 5)" = "$(colour "$pics/$1.bmp" 5 5)" ] && [ "$(pixel scr 790 595)" = "$(colour "$pics/$1.bmp" 790 595)" ]
}
# Waits for screen $1 (label $2), then lets its fade in end.
screen() {
  if poll 20 shows "$1"; then pass "$2 is shown"; sleep 0.6; return 0; fi
  fail "$2 did not appear"; cp "$work/scr.png" "$work/miss-$1.png" 2>/dev/null; return 1
}
# Clicks through the opening until the title shows.
to_title() {
  local i
  for i in $(seq 1 90); do
    click 110 534
    shot t && same title.bmp t.png && { pass "$1: the title equals the native frame"; return 0; }
  done
  fail "$1: the title did not appear"
  return 1
}
# The message at rest with the pointer clear of the items: its shot is $1.
rest() { xdotool mousemove --window "$win" 400 200; settle "$1" 20 whole || fail "the page $1 did not come to rest"; }
# Clicks at ($1, $2) until the screen leaves shot $3 (a page that waits for its click).
advance() {
  local i
  for i in 1 2 3 4 5 6; do
    click "$1" "$2"
    xdotool mousemove --window "$win" 400 200
    sleep 0.3
    shot adv && ! same adv.png "$3.png" && return 0
  done
  fail "the click at ($1, $2) did not leave page $3"
  return 1
}
# Reads the pages of a scene: rest, then a click, $1 times.
read_pages() {
  local i
  for i in $(seq 1 "$1"); do rest "page$2$i"; advance 400 300 "page$2$i"; done
}
# True when pixel ($2, $3) of a new shot $1 has the colour $4; when file $1 is in the storage.
at_colour() { shot "$1" && [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
have() { [ -f "$(store)/$1" ]; }
# The select screens of a new game: the offered name, chapter 2, the sea.
selects() {
  if poll 30 at_colour ne 5 5 "30 30 70"; then sleep 0.6; click 660 420; else fail "no name entry"; fi
  if poll 15 at_colour ch 5 5 "20 50 40"; then sleep 0.6; click 400 245; else fail "no chapter select"; fi
  if poll 15 at_colour mp 5 5 "120 170 90"; then
    sleep 0.8; xdotool mousemove --window "$win" 598 298; sleep 0.5; click 598 298
  else
    fail "no map"
  fi
}
# The movie's colour bars (white, yellow, ..., blue) across the game window: bar i sampled in its
# middle at a third of the height, each channel lit (over 150) or dark (under 60).
bars() {
  local expect=(111 110 011 010 101 100 001) i v mask
  shot mv || return 1
  for i in 0 1 2 3 4 5 6; do
    mask=""
    for v in $(pixel mv $(( (2 * i + 1) * w / 14 )) $((h / 3))); do
      if [ "$v" -gt 150 ]; then mask="${mask}1"; elif [ "$v" -lt 60 ]; then mask="${mask}0"; else mask="${mask}?"; fi
    done
    [ "$mask" = "${expect[$i]}" ] || return 1
  done
}
store() { ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata" 2>/dev/null | head -n 1; }
# A game data file: size, sum, the play-time and date captions, the thumbnail's magic and
# whether it holds more than one colour.
inspect_game() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
rec = bytearray(b[:212254])
ok = len(b) == 262144 and struct.unpack_from('<I', rec, 212250)[0] == (~sum(rec[:212250]) & 0xFFFFFFFF)
caps = [rec[0x20 + 32 * i:0x40 + 32 * i].split(b'\0')[0] for i in range(4)]
th = rec[0x29424:0x29424 + 43254]
off = struct.unpack_from('<I', th, 10)[0] if th[:2] == b'BM' else 0
px = set(bytes(th[off + i:off + i + 3]) for i in range(0, len(th) - off - 3, 3 * 97)) if off else set()
bmp = th[:2] == b'BM' and struct.unpack_from('<HI', th, 26) == (1, 24)
print(len(b), 'sum-ok' if ok else 'sum-bad', 'captions' if caps[2] and caps[3] else 'no-captions',
      ('picture' if len(px) > 4 else 'thumb') if bmp else 'no-thumb')
PY
}
# System flags $2... of system.sav $1, one digit each; then the sum state.
flags() {
  python3 - "$@" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
ok = len(b) == 1048576 and struct.unpack_from('<I', b, 394716)[0] == (~sum(b[40:394716]) & 0xFFFFFFFF)
words = struct.unpack_from('<64I', b, 216)
print(''.join(str((words[n // 32] >> (n % 32)) & 1) for n in map(int, sys.argv[2:])), 'sum-ok' if ok else 'sum-bad')
PY
}

# --- run 1 -----------------------------------------------------------------------------------
run_game "$title" "first run" 60 || exit 1
expect opening.bmp "the opening's first page" 40
to_title "first run" || exit 1
mark title; hear 2 title

click 400 324                                           # new game
selects
# The select script's two texts, then the story's first page.
poll 10 have game_001.sav && pass "the select script saved slot 1" || fail "no game_001.sav from the select script"
read_pages 2 s
mark story
expect story.bmp "the story's first page" 20
hear 2 story
cp "$work/shot.png" "$work/screenshot.png"                 # the README's picture (E2E_SCREENSHOT)
key F7                                                  # quick save
poll 10 have game_000.sav && pass "F7 wrote the quick save" || fail "no quick save after F7"
shot page
xdotool click --window "$win" 4                         # the message log
if poll 10 eval '! { shot lg && same lg.png page.png; }'; then
  pass "the wheel up opens the message log"
  sleep 0.6; xdotool windowfocus "$win" 2>/dev/null; key Escape
  poll 10 eval 'shot back && same back.png page.png' && pass "Escape returns to the same page" || fail "the page differs after the log"
else
  fail "no message log after the wheel up"
fi
# The system menu's save button and the empty slot 2.
xdotool mousemove --window "$win" 794 100; sleep 0.6
xdotool mousemove --window "$win" 640 40; sleep 0.3
click 640 40
if poll 20 at_colour sv 790 5 "20 30 70"; then
  sleep 0.6; click 595 78
  poll 10 have game_002.sav && pass "the menu saved slot 2" || fail "no game_002.sav"
  key Escape
  poll 15 eval 'shot back && same back.png page.png' || fail "the save screen did not return to the page"
else
  fail "the menu's save button opened no save screen"
fi
# The rest of the first page, the ruby page, then the chime and the first choice's first item.
advance 400 300 page
rest p1b; advance 400 300 p1b
rest r1; mark chime; advance 400 300 r1
rest c1; hear 3 chime; advance 110 534 c1                # "聞こえた"
rest a1; advance 400 300 a1
rest c2; advance 110 534 c2                              # "鐘のほうへ": ending A
read_pages 2 e
# The movie, the closing, then the title with the home menu.
poll 20 bars && pass "the movie plays after ending A" || fail "no movie after ending A"
expect title_home.bmp "the title after ending A (home menu entry open)" 40
sys="$(store)/system.sav"
read -r got sum <<<"$(flags "$sys" 978 960 961 985)"
[ "$got" = 1101 ] && [ "$sum" = sum-ok ] && pass "system flags after ending A" || fail "system flags after ending A: $got $sum"

# The galleries: home menu, theatre (its event scene and back), album, music room, replay.
click 660 504
if screen 350 "the home menu"; then
  click 400 394
  if screen 296 "the theatre"; then
    click 540 180                                        # the replay's scene (the sea was seen)
    poll 15 eval '! shows 296' && poll 20 shows 296 && pass "the theatre's scene returns to the theatre" \
      || fail "the theatre's scene did not return"
    sleep 0.6; click 710 560
  fi
fi
expect title_home.bmp "the title after the theatre" 20
click 660 504
screen 350 "the home menu again" && click 400 184
screen 157 "the album" && click 710 560
screen 350 "the home menu after the album" && click 400 254
screen 218 "the music room" && click 710 560
screen 350 "the home menu after the music room" && click 400 324
screen 235 "the replay" && click 710 560
screen 350 "the home menu after the replay" && click 400 540
expect title_home.bmp "the title from the home menu" 20

# Options: fastest text, music off, the effect volume halved.
click 400 444
sleep 2; shot opt0
click 305 78; click 100 238
xdotool mousemove --window "$win" 448 298; sleep 0.15; xdotool mousedown 1; sleep 0.15
for x in 420 380 340 310; do xdotool mousemove --window "$win" $x 298; sleep 0.15; done
xdotool mouseup 1; sleep 0.3
xdotool mousemove --window "$win" 20 20; sleep 0.5; shot opt1
whole opt0 opt1 && fail "the option page did not change" || pass "the option page shows the new settings"
click 690 538
expect title_home.bmp "the title after the options" 20
mark silent; hear 2 silent
wine_run "$bin/closewin.exe" QEV_ADV_TWL "$name" || fail "closewin found no window"
answer_quit "$title" && wait_exit "$main" 20
[ "$code" = 0 ] && pass "the first run ended with 0" || fail "the first run ended with '$code'"
python3 - "$sys" <<'PY' || fail "the settings were not saved"
import struct, sys
b = open(sys.argv[1], 'rb').read()
speed, = struct.unpack_from('<I', b, 44)
music_on, = struct.unpack_from('<I', b, 44 + 12)
se, = struct.unpack_from('<I', b, 44 + 88 + 4)
print('settings: speed', speed, 'music', music_on, 'effects', se)
sys.exit(0 if speed == 0 and music_on == 0 and 20 <= se <= 80 else 1)
PY

# --- run 2 -----------------------------------------------------------------------------------
run_game "$title" "second run" 60 || exit 1
for i in $(seq 1 90); do click 110 534; shot t && same t.png title_home.bmp && break; done
expect title_home.bmp "the second run's title" 10
click 400 384                                            # load
if poll 20 at_colour ld 790 5 "20 60 40"; then
  sleep 0.6; click 76 86
  rest l1; pass "slot 1 loads"
  key F8                                                 # quick load: the story's first page
  poll 20 eval 'shot q && same q.png page.png' && pass "F8 brings back the quick-saved page" || fail "the quick load differs"
else
  fail "the title's load entry opened no load screen"
fi
advance 400 300 page
rest p1c; mark voice; advance 400 300 p1c                # the second voice line, no music
hear 4 voice
rest r2; advance 400 300 r2
rest c3; advance 110 572 c3                              # "聞こえない"
rest a2; advance 400 300 a2
rest c4; advance 110 572 c4                              # "町へもどる": ending B
read_pages 2 f
expect title_home.bmp "the title after ending B" 40
read -r got sum <<<"$(flags "$sys" 960 961 985)"
[ "$got" = 111 ] && [ "$sum" = sum-ok ] && pass "system flags after both endings" || fail "system flags after ending B: $got $sum"
# The quick save and the menu's save hold the frame on screen; the script's save takes the
# thumbnail captured before it, which in a new game is still empty.
for s in 000:picture 001:thumb 002:picture; do
  read -r size sum cap th <<<"$(inspect_game "$(store)/game_${s%:*}.sav")"
  [ "$size $sum $cap $th" = "262144 sum-ok captions ${s#*:}" ] && pass "game_${s%:*}.sav: size, sum, captions, thumbnail" \
    || fail "game_${s%:*}.sav: $size $sum $cap $th"
done
click 400 504                                            # quit
answer_quit "$title" && wait_exit "$main" 30
[ "$code" = 0 ] && pass "the game ended with 0 through the quit question" || fail "the second run ended with '$code'"
kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""

# The sound: RMS and the share of the chime's 880 Hz in seconds after each mark.
/usr/bin/python3 - "$work/rec.raw" "$work/marks" <<'PY' || fail "the recorded sound"
import sys
import numpy as np
raw = np.fromfile(sys.argv[1], dtype='<i2').astype(np.float64) / 32768.0
mono = raw[: len(raw) // 2 * 2].reshape(-1, 2).mean(axis=1)
marks = {}
for line in open(sys.argv[2]):
    k, v = line.split()
    marks[k] = int(v) // 4
def part(name, start, seconds):
    a = marks[name] + int(start * 44100)
    return mono[a:a + int(seconds * 44100)]
def rms(x):
    return float(np.sqrt(np.mean(x * x))) if len(x) else 0.0
def share(x, f):
    if len(x) < 4096:
        return 0.0
    s = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
    fr = np.fft.rfftfreq(len(x), 1 / 44100)
    return float(s[(fr > f - 30) & (fr < f + 30)].sum() / s.sum())
checks = [
    ('the title music', rms(part('title', 0.5, 1.5)) > 0.02),
    ('the story music and voice', rms(part('story', 0.0, 1.5)) > 0.02),
    ('the chime', max(share(part('chime', t, 0.5), 880) for t in (0.0, 0.5, 1.0, 1.5, 2.0)) > 0.05),
    ('silence with the music off', rms(part('silent', 0.5, 1.2)) < 0.002),
    ('the voice alone', max(rms(part('voice', t, 0.5)) for t in (0.0, 0.5, 1.0, 1.5)) > 0.02),
    ('silence after the voice', rms(part('voice', 3.0, 0.8)) < 0.002),
]
bad = 0
for label, ok in checks:
    print(('ok: ' if ok else 'FAIL: ') + 'sound: ' + label)
    bad += not ok
sys.exit(1 if bad else 0)
PY

if [ -f "$work/screenshot.png" ] && [ -n "${E2E_SCREENSHOT:-}" ]; then cp "$work/screenshot.png" "$E2E_SCREENSHOT"; fi
if [ "$fails" -ne 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-playthrough" && cp "$work"/*.png "$work"/*.bmp "$work/engine.log" "$work/marks" "$work/rec.raw" \
    "$ENGINE_WIN_BUILD/e2e-playthrough/" 2>/dev/null
fi
echo "playthrough: $(( $(date +%s) - started )) s"
[ "$fails" -eq 0 ] && echo "playthrough: all passed"
exit $fails
