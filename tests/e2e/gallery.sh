#!/usr/bin/env bash
# The album and the replay in the real engine.exe under Wine with the demo's configuration and
# pictures. The opening shows the forest (graphic.dat 439, as the select script does after its
# map) and unlocks the replay's scene and the title's entries: system.sav then holds the
# forest's album flag and only that one; the album reached from the title shows the forest's
# thumbnail and keeps the other two rows locked. The replay reached from the title plays the
# demo's scene (script.dat entry 8, the forest fading in) when its thumbnail is clicked and
# comes back to its page when the scene ends. In the music room the second track (sound.dat
# entry 3), chosen and played, is recorded from a null sink of this test's own and found in
# order from its start to its end in sox's decode of that entry (stream_order.py).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
src="${ENGINE_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}/demo"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/cfgwrite" "$tools/sasm" "$demo/graphic.dat" \
         "$demo/sound.dat" "$src/config/config.txt" "$src/script/02_title_entries.s" "$src/script/08_replay.s"; do
  [ -f "$f" ] || { echo "gallery: $f is missing"; exit 1; }
done
folder=E2EGallery
store=""
rec_pid=""
sink="gallery_e2e_$$"
module=$(pactl load-module module-null-sink sink_name="$sink") || { echo "gallery: no sink"; exit 1; }
cleanup_extra() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
  pactl unload-module "$module" 2>/dev/null
  [ -n "$store" ] && rm -rf "$store"
}

game="$work/game"
mkdir -p "$game/base" "$work/script"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/sound.dat" "$game/base/"
# The demo's configuration without system sounds, title music or the quit question.
sed -e 's/^windowTitle = .*/windowTitle = E2E Gallery/' -e "s/^myGamesFolder = .*/myGamesFolder = $folder/" \
    -e 's/^confirmQuit = .*/confirmQuit = 0/' -e 's/^systemSound = .*/systemSound = -1 -1 -1 -1 -1/' \
    -e 's/^@1240 i32 = .*/@1240 i32 = -1/' "$src/config/config.txt" > "$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "gallery: cfgwrite failed"; exit 1; }
# Entry 0 shows the forest and unlocks the replay's scene and both tracks (the demo's entry 2
# then writes system.sav); 1 and 3 to 7 end at once; 8 is the demo's replay scene.
printf '    push3 0, "", 439\n    push3 0, 1, 0\n    gLoad\n    push4 1536, 1536, 1, 0\n    sysFlagSet\n    push4 992, 993, 1, 0\n    sysFlagSet\n    ret\n' \
  > "$work/script/00.s"
printf '    ret\n' > "$work/script/empty.s"
e="$work/script/empty.s"
"$tools/sasm" pack "$game/base/script.dat" "$work/script/00.s" "$e" "$src/script/02_title_entries.s" \
  "$e" "$e" "$e" "$e" "$e" "$src/script/08_replay.s" >/dev/null || { echo "gallery: sasm failed"; exit 1; }
rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"

pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info: \
    2>/dev/null
}
# Waits up to $2 seconds until every "x y r g b" point of $1 (separated by ";") is within 12
# of its colour.
wait_colours() {
  local i
  for i in $(seq 1 $(($2 * 4))); do
    sleep 0.25
    import -window "$win" "$work/shot.png" 2>/dev/null || continue
    local ok=1 point
    IFS=';' read -ra points <<<"$1"
    for point in "${points[@]}"; do
      read -r x y r g b <<<"$point"
      read -r cr cg cb <<<"$(pixel "$work/shot.png" "$x" "$y")"
      [ -n "${cb:-}" ] && [ $((cr > r ? cr - r : r - cr)) -le 12 ] && [ $((cg > g ? cg - g : g - cg)) -le 12 ] &&
        [ $((cb > b ? cb - b : b - cb)) -le 12 ] || { ok=0; break; }
    done
    [ "$ok" = 1 ] && return 0
  done
  mkdir -p "$ENGINE_WIN_BUILD/e2e-gallery" && cp "$work/shot.png" "$ENGINE_WIN_BUILD/e2e-gallery/$3.png" 2>/dev/null
  return 1
}
click() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.15
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.3
}
# Waits for the title (its sky at the top) and clicks its entry at ($1, $2) once it has faded
# in; $3 names the screenshot kept on failure.
from_title() {
  wait_colours "400 2 40 80 200" 20 "$3" || { fail "the title did not appear ($3)"; return 1; }
  sleep 0.8
  click "$1" "$2"
}

parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 --latency-msec=50 > "$work/rec.raw" &
rec_pid=$!
PULSE_SINK="$sink" wine_run "$game/engine.exe" >"$work/engine.log" 2>&1 &
main=$!
pids+=("$main")
win=$(wait_window '^E2E Gallery \(64-bit\)$' 20) || { fail "the game window did not appear"; exit 1; }

# system.sav: system flags at offset 216, flag i bit i % 32 of word i / 32; album rows 0 to 2
# are flags 1024 to 1026 (one picture each), the replay's scene 1536, the title's entries 976 + i.
sav=""
for _ in $(seq 1 40); do
  sav=$(ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata/system.sav" 2>/dev/null | head -n 1)
  [ -n "$sav" ] && break
  sleep 0.25
done
if [ -z "$sav" ]; then
  fail "no system.sav was written"
else
  store=$(dirname "$(dirname "$sav")")
  flags=$(python3 - "$sav" <<'PY'
import struct, sys
rec = open(sys.argv[1], 'rb').read()
words = struct.unpack_from('<64I', rec, 216)
print(' '.join(str((words[i // 32] >> (i % 32)) & 1) for i in (1024, 1025, 1026, 1536, 982, 984)))
PY
)
  [ "$flags" = "0 1 0 1 1 1" ] && pass "system.sav holds the forest's album flag, the scene and the entries" ||
    fail "system.sav flags 1024 1025 1026 1536 982 984: [$flags]"
fi

# The album entry at the title's foot.
if from_title 140 564 title-album; then
  # The album's background; slot 1 (260, 120) the forest's thumbnail, slots 0 and 2 locked.
  if wait_colours "5 5 100 60 30;280 130 38 163 58;80 130 50 50 50;480 130 50 50 50" 10 album; then
    pass "the album shows the forest unlocked and the other rows locked"
  else
    fail "the album's page is not as expected"
  fi
  click 710 560                  # back to the title
fi

# The replay entry, its scene's thumbnail, the scene, and the page again.
if from_title 660 564 title-replay; then
  if wait_colours "5 5 30 70 100;80 130 38 163 58" 10 replay; then
    pass "the replay shows its unlocked scene"
    click 80 130
    if wait_colours "400 2 40 170 60" 10 scene; then
      pass "the scene plays in the game"
      if wait_colours "5 5 30 70 100;80 130 38 163 58" 15 replay-back; then
        pass "the scene's end returns to the replay's page"
      else
        fail "the replay's page did not come back"
      fi
    else
      fail "the scene did not play"
    fi
  else
    fail "the replay's page is not as expected"
  fi
  click 710 560                  # back to the title
fi

# The music room: track 1 chosen (loaded, not played), then play; it plays once to its end.
if from_title 400 564 title-music; then
  if wait_colours "5 5 50 20 60" 10 music; then
    pass "the music room is shown"
    sleep 0.5
    click 180 170
    click 240 444
    sleep 10                     # the 8-second track and the move back to track 0
  else
    fail "the music room did not appear"
  fi
fi
kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
# The reference: entry 3 of sound.dat (header: index offset at 8, entry count at 12; index
# records of offset, size, decoder, reserved) decoded by sox.
python3 - "$demo/sound.dat" "$work/track.ogg" <<'PY' || fail "sound.dat has no entry 3"
import struct, sys
d = open(sys.argv[1], 'rb').read()
index, count = struct.unpack_from('<II', d, 8)
if count < 4 or index + 64 > len(d):
    sys.exit(1)
off, size = struct.unpack_from('<II', d, index + 48)
if off + size > len(d):
    sys.exit(1)
open(sys.argv[2], 'wb').write(d[off:off + size])
PY
if sox -t ogg "$work/track.ogg" -t raw -r 44100 -e signed -b 16 -c 2 "$work/ref.raw" &&
   /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/stream_order.py" "$work/rec.raw" "$work/ref.raw" \
     --channels 0,1 --from-start --to-end --name gallery-track > "$work/span"; then
  pass "the second track played from its start to its end"
else
  fail "the recording does not hold the second track in order"
  mkdir -p "$ENGINE_WIN_BUILD/e2e-gallery" && cp "$work/rec.raw" "$ENGINE_WIN_BUILD/e2e-gallery/" 2>/dev/null
fi

wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E Gallery (64-bit)" || fail "closewin found no window"
wait_exit "$main" 20
[ "$code" = 0 ] && pass "the game ended with 0 after the close" || fail "the game did not end with 0 ($code)"
[ "$fails" -eq 0 ] && echo "gallery: all passed"
exit $fails
