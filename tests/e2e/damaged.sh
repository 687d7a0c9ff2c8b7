#!/usr/bin/env bash
# Damaged content at run time, through the real engine.exe and the whole demo under Wine: the
# game folder laid out as a player gets it (tools/layout_game.sh), then one part of it broken
# per run. Each run must end by itself (with 1: the start-up could not load its content) or keep
# running without the broken part (the opening's first page equals the native composition, or
# the window goes on answering), and be closed with 0; none
# may show a crash box, leave a Wine crash report, or change a save: slot 1 and the quick slot
# keep their bytes, system.sav keeps its record (bytes 40 on) unless it was the broken part,
# and then it is made anew, whole.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
for f in "$bin/engine.exe" "$bin/Trevix.exe" "$bin/closewin.exe" "$tools/cfgwrite" "$tools/demopics" \
         "$tools/savewrite" "$demo/config.dat"; do
  [ -f "$f" ] || { echo "damaged: $f is missing"; exit 1; }
done
folder="E2EDamaged$$"
title="E2E Damaged"
name="$title (64-bit)"
cleanup_extra() { rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"; }
sed -e "s/^windowTitle = .*/windowTitle = $title/" -e "s/^myGamesFolder = .*/myGamesFolder = $folder/" \
    -e "s/^confirmQuit = .*/confirmQuit = 0/" "$ENGINE_SOURCE_DIR/demo/config/config.txt" >"$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$work/config.dat" || { echo "damaged: cfgwrite failed"; exit 1; }
"$tools/demopics" story "$demo" "$work/story.bmp" || { echo "damaged: demopics failed"; exit 1; }
game="$work/game"
layout() {
  "$ENGINE_SOURCE_DIR/tools/layout_game.sh" "$bin/engine.exe" "$bin/Trevix.exe" "$demo" "$game" >/dev/null \
    && cp "$work/config.dat" "$game/base/config.dat"
}
store() { ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata" 2>/dev/null | head -n 1; }
# Copies the storage folder's saves into the folder $1.
snapshot() { rm -rf "$1"; mkdir -p "$1"; cp "$(store)"/*.sav "$1/" 2>/dev/null; }
# Compares the saves of snapshot $1 with those of snapshot $2; prints "kept" or what changed.
# The game files must keep every byte. system.sav must be whole, with the same settings and
# variables, and may only gain what the game records as it runs (flags set, texts read); with
# $3 = new it was the broken part and must be a whole new file instead.
compare_saves() {
  python3 - "$@" <<'PY'
import struct, sys
before, after = sys.argv[1], sys.argv[2]
new = len(sys.argv) > 3
def read(d, n):
    try:
        return open(d + '/' + n, 'rb').read()
    except OSError:
        return None
def whole(b):
    if b is None or len(b) != 1048576 or b[:4] != b'QEV\0':
        return False
    r = bytearray(b[:394720])
    stored = struct.unpack_from('<I', r, 394716)[0]
    r[394716:394720] = b'\0\0\0\0'
    return (~sum(r[40:]) & 0xFFFFFFFF) == stored
def history(b):
    n = struct.unpack_from('<i', b, 1496)[0]
    return {(struct.unpack_from('<H', b, 1500 + 2 * i)[0], struct.unpack_from('<I', b, 132572 + 4 * i)[0])
            for i in range(max(0, min(n, 65536)))}
bad = []
for n in ('game_001.sav', 'game_000.sav'):
    if read(before, n) != read(after, n):
        bad.append(n + ' changed')
a, b = read(before, 'system.sav'), read(after, 'system.sav')
if not whole(b):
    bad.append('system.sav is not whole')
elif not new:
    if a[44:216] != b[44:216]: bad.append('system.sav settings changed')
    if a[472:1496] != b[472:1496]: bad.append('system.sav variables changed')
    if any(x & ~y for x, y in zip(a[216:472], b[216:472])): bad.append('system.sav lost flags')
    if not history(a) <= history(b): bad.append('system.sav lost read texts')
print('; '.join(bad) if bad else 'kept')
PY
}

# A crash shows as Wine's crash dialog or its report in the log, or as an exit code that is
# not 0.
crashed() {
  windows '^(Program Error|プログラム エラー)' | grep -q . && return 0
  grep -qi 'unhandled exception\|backtrace:' "$work/engine.log"
}
start() {
  : >"$work/engine.log"
  wine_run "$game/engine.exe" >>"$work/engine.log" 2>&1 &
  main=$!
  pids+=("$main")
}
# 0 when the program is still there after four seconds of frames.
holds() {
  for _ in $(seq 1 16); do kill -0 "$main" 2>/dev/null || return 1; sleep 0.25; done
}
# Ends a running program by its close request; the exit code goes to $code.
close() {
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$name" >/dev/null || true
  wait_exit "$main" 30 || { kill "$main" 2>/dev/null; code=running; }
}

# The baseline: the whole demo once, to its first page, which makes system.sav; then slot 1
# and the quick slot are written beside it and system.sav gets a mark.
layout || { echo "damaged: layout failed"; exit 1; }
start
if win=$(wait_window "^$title \\(64-bit\\)\$" 30) && wait_same "$win" "$work/story.bmp" 30; then
  pass "the whole demo shows its opening"
else
  fail "the whole demo did not show its opening ($diff pixels differ)"
fi
close
[ "$code" = 0 ] || fail "the whole demo ended with '$code'"
dir=$(store)
[ -n "$dir" ] || { echo "damaged: no storage folder after the first run"; echo "1 failure(s)"; exit 1; }
"$tools/savewrite" "$dir/game_001.sav" 200 40 40 "slot one" || fail "savewrite slot 1"
"$tools/savewrite" "$dir/game_000.sav" 40 200 40 "quick" || fail "savewrite quick slot"
# A mark the game never makes itself, so a system.sav made anew shows: system variable 255.
python3 - "$dir/system.sav" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<I', b, 472 + 4 * 255, 0x5A5A5A5A)
b[394716:394720] = b'\0\0\0\0'
struct.pack_into('<I', b, 394716, ~sum(b[40:394720]) & 0xFFFFFFFF)
open(sys.argv[1], 'wb').write(b)
PY
snapshot "$work/before"

# The cases: name, what is broken, and what the program must do: "story" it shows the opening's
# first page, "runs" it keeps its window answering, "ends" it ends by itself with 0.
truncate_graphic() { truncate -s $(($(stat -c %s "$game/base/graphic.dat") / 2)) "$game/base/graphic.dat"; }
# Entry 0 of script.dat keeps its place and size in the index, its code is overwritten.
damage_script() {
  python3 - "$game/base/script.dat" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
index, count = struct.unpack_from('<II', b, 8)
offset, size = struct.unpack_from('<II', b, index)
for i in range(offset + size // 4, offset + size):
    b[i] = (i * 37 + 0xA5) & 0xFF
open(sys.argv[1], 'wb').write(b)
PY
}
# The index of script.dat gives its last entry a size past the end of the file.
overlong_script() {
  python3 - "$game/base/script.dat" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
index, count = struct.unpack_from('<II', b, 8)
struct.pack_into('<I', b, index + 16 * (count - 1) + 4, len(b))
open(sys.argv[1], 'wb').write(b)
PY
}
remove_sound() { rm "$game/base/sound.dat"; }
shorten_system() { truncate -s 1048000 "$(store)/system.sav"; }
lengthen_system() { printf '\0' >>"$(store)/system.sav"; }
cases=(
  "truncated graphic.dat|truncate_graphic|runs"
  "damaged script.dat entry|damage_script|runs"
  "script.dat entry past the file's end|overlong_script|ends"
  "missing sound.dat|remove_sound|story"
  "system.sav too short|shorten_system|story"
  "system.sav one byte too long|lengthen_system|story"
)
for row in "${cases[@]}"; do
  IFS='|' read -r label damage expect <<<"$row"
  layout || { fail "$label: layout failed"; continue; }
  "$damage"
  code=unset
  start
  win=""
  if [ "$expect" != ends ]; then
    win=$(wait_window "^$title \\(64-bit\\)\$" 30) || fail "$label: no window"
  fi
  case "$expect" in
    story)
      if [ -n "$win" ] && wait_same "$win" "$work/story.bmp" 30; then pass "$label: the opening shows"
      else fail "$label: the opening did not show ($diff pixels differ)"; fi
      holds && pass "$label: the program keeps running" || fail "$label: the program ended" ;;
    runs)
      holds && pass "$label: the program keeps running" || fail "$label: the program ended" ;;
    ends)
      wait_exit "$main" 30 && pass "$label: the program ends by itself" || fail "$label: the program did not end" ;;
  esac
  crashed && fail "$label: Wine reported a crash: $(grep -i -m1 'unhandled' "$work/engine.log")"
  if kill -0 "$main" 2>/dev/null; then close; elif [ "$code" = unset ]; then wait_exit "$main" 5; fi
  want=0
  [ "$expect" = ends ] && want=1   # a failed loading job ends the process with 1
  [ "$code" = "$want" ] && pass "$label: ended with $want" || fail "$label: ended with '$code'"
  snapshot "$work/after"
  if [ "${damage%_system}" != "$damage" ]; then
    result=$(compare_saves "$work/before" "$work/after" new)
  else
    result=$(compare_saves "$work/before" "$work/after")
  fi
  [ "$result" = kept ] && pass "$label: the saves are kept" || fail "$label: $result"
  snapshot "$work/before"
  if [ "$fails" != 0 ] && [ -n "$win" ] && kill -0 "$main" 2>/dev/null; then timeout 10 import -window "$win" "$work/fail-$damage.png"; fi
done

if [ "$fails" != 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-damaged" && cp "$work"/*.png "$work/engine.log" "$ENGINE_WIN_BUILD/e2e-damaged/" 2>/dev/null
fi
echo "$fails failure(s)"
[ "$fails" = 0 ]
