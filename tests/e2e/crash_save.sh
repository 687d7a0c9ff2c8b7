#!/usr/bin/env bash
# Saves that survive a crash, through the real engine.exe and the demo's content under Wine: a
# script saves without pause (system data, slot 1 and the quick slot, every frame, each with a
# counter one higher) while termproc.exe ends the program with TerminateProcess, now after a
# seeded delay, now at the moment a save's temporary file exists, so that the end falls inside
# a write. After every end each save file must be whole (its exact size, head and sum) and
# either the old one or the new one (by its counter); a temporary file left behind must not
# stop the next start, which loads the system data (the counter goes on). Last, the title's
# load entry and slot 1 load the game: its script resumes its loop from the slot's counter.
#   ENGINE_CRASH_SEED chooses the delays (printed); ENGINE_CRASH_ROUNDS the number of ends.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
for f in "$bin/engine.exe" "$bin/termproc.exe" "$bin/closewin.exe" "$tools/cfgwrite" \
         "$tools/sasm" "$tools/demopics" "$demo/graphic.dat" "$demo/font.dat" "$demo/sound.dat"; do
  [ -f "$f" ] || { echo "crash_save: $f is missing"; exit 1; }
done
seed=${ENGINE_CRASH_SEED:-22}
rounds=${ENGINE_CRASH_ROUNDS:-14}
echo "crash_save: seed $seed, $rounds ends"
folder="E2ECrash$$"
title="E2E Crash"
name="$title (64-bit)"
cleanup_extra() { rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"; }

game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/font.dat" "$demo/sound.dat" "$game/base/"
sed -e "s/^windowTitle = .*/windowTitle = $title/" -e "s/^myGamesFolder = .*/myGamesFolder = $folder/" \
    -e "s/^confirmQuit = .*/confirmQuit = 0/" "$ENGINE_SOURCE_DIR/demo/config/config.txt" >"$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "crash_save: cfgwrite failed"; exit 1; }
# Entry 0. System flag 100 off: the save loop; system variable 0 is the counter, copied to game
# variable 0 before slot 1 and the quick slot are saved. Flag 100 on: the counter is set far
# away (so a loop started afresh would show it) and the title opens with its entries.
cat >"$work/00_crash.s" <<'S'
    push1 100
    sysFlagGet
    pop r1
    jeq r1, 1, title
    push1 0
    sysVarGet
    pop r0
again:
    add r0, 1
    push4 0, 0, r0, 1
    sysVarSet
    push3 0, 0, r0
    varSet
    push1 1
    gameSave
    push1 0
    gameSave
    wait 1
    jmp again
title:
    push4 100, 100, 0, 0
    sysFlagSet
    push4 978, 984, 1, 0
    sysFlagSet
    push4 0, 0, 1000000, 1
    sysVarSet
    push1 1
    modeCall
stay:
    wait 1
    jmp stay
S
"$tools/sasm" pack "$game/base/script.dat" "$work/00_crash.s" || { echo "crash_save: sasm failed"; exit 1; }
# The title as the title path leaves it: its seven entries unlocked.
"$tools/demopics" title "$game/base" 800 600 0x1FC -1 "$work/title.bmp" || { echo "crash_save: demopics failed"; exit 1; }

# "ok COUNTER" for a whole save file (size, head, sum), else "torn WHY".
check() { # file kind(0 system, 1 game)
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, kind = sys.argv[1], int(sys.argv[2])
size, rec, first, var = ((1048576, 394720, 40, 472) if kind == 0 else (262144, 212254, 0, 0x2741c))
b = open(path, 'rb').read()
if len(b) != size:
    print('torn size', len(b)); sys.exit()
magic, k, fmt, ver = struct.unpack_from('<4sIII', b, 0)
if magic != b'QEV\0' or k != kind or fmt != 29 or ver != 22700:
    print('torn head'); sys.exit()
r = bytearray(b[:rec])
stored = struct.unpack_from('<I', r, rec - 4)[0]
r[rec - 4:rec] = b'\0\0\0\0'
if (~sum(r[first:]) & 0xFFFFFFFF) != stored:
    print('torn sum'); sys.exit()
print('ok', struct.unpack_from('<I', b, var)[0])
PY
}
# Turns system flag 100 on in system.sav and seals it again.
set_title_flag() {
  python3 - "$1" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<I', b, 228, struct.unpack_from('<I', b, 228)[0] | 1 << 4)
b[394716:394720] = b'\0\0\0\0'
struct.pack_into('<I', b, 394716, ~sum(b[40:394720]) & 0xFFFFFFFF)
open(sys.argv[1], 'wb').write(b)
PY
}
store() { ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata" 2>/dev/null | head -n 1; }
start() {
  wine_run "$game/engine.exe" >>"$work/engine.log" 2>&1 &
  main=$!
  pids+=("$main")
}
# The seeded delays, one pair a line: 300 to 3000 ms after the window shows, and 0 to 20 ms
# after a temporary file is seen, short ones more often.
awk -v s="$seed" -v n="$rounds" \
  'BEGIN { srand(s); for (i = 0; i < n; i++) print 300 + int(rand() * 2700), int(rand() * rand() * 20000) }' \
  >"$work/delays"
temps=(system.sav.new~ game_001.sav.new~ game_000.sav.new~)

last_sys=0 torn=0 left=0 seen=0 ended=0
for round in $(seq 1 "$rounds"); do
  read -r delay after <<<"$(sed -n "${round}p" "$work/delays")"
  dir=$(store)
  watch=()
  # Every other end waits for a temporary file, once the folder exists.
  if [ -n "$dir" ] && [ $((round % 2)) = 0 ]; then
    t=${temps[$(((round / 2) % 3))]}
    watch=("Z:$(echo "$dir/$t" | tr / '\\')" "$after")
    delay=$((delay / 3))
  fi
  start
  out=$(wine_run "$bin/termproc.exe" "$name" "$delay" "${watch[@]}" | tr -d '\r')
  rc=$?
  wait_exit "$main" 20 || { fail "round $round: the program did not end after TerminateProcess"; kill "$main"; }
  [ "$rc" = 0 ] && ended=$((ended + 1)) || { fail "round $round: termproc ended with $rc"; continue; }
  case "$out" in *" seen") seen=$((seen + 1)) ;; esac
  dir=$(store)
  [ -n "$dir" ] || continue
  [ -n "$(ls "$dir"/*.new~ 2>/dev/null)" ] && left=$((left + 1))
  # Every file is whole; the counters: system S, slot 1 S or S - 1, quick slot g1 or g1 - 1.
  s=none g1=none g0=none
  for f in system.sav:0:s game_001.sav:1:g1 game_000.sav:1:g0; do
    IFS=: read -r file kind var <<<"$f"
    [ -f "$dir/$file" ] || continue
    read -r state value <<<"$(check "$dir/$file" "$kind")"
    if [ "$state" != ok ]; then
      fail "round $round ($out): $file is $state $value"; torn=$((torn + 1)); continue
    fi
    printf -v "$var" '%s' "$value"
  done
  echo "round $round: $out${watch[1]:+ (+${watch[1]} us)}; counters system $s, slot 1 $g1, quick $g0"
  if [ "$s" != none ]; then
    [ "$s" -ge "$last_sys" ] || fail "round $round: the system counter went back from $last_sys to $s"
    last_sys=$s
    [ "$g1" = none ] || [ "$g1" = "$s" ] || [ "$g1" = $((s - 1)) ] || fail "round $round: slot 1 holds $g1 beside $s"
    [ "$g0" = none ] || [ "$g1" = none ] || [ "$g0" = "$g1" ] || [ "$g0" = $((g1 - 1)) ] \
      || fail "round $round: the quick slot holds $g0 beside $g1"
  fi
done
[ "$torn" = 0 ] && pass "$ended ends by TerminateProcess ($seen timed from a save's temporary file, $left left one behind): no file torn" \
  || fail "$torn torn file(s)"
[ "$seen" -gt 0 ] || fail "no end was timed from a save's temporary file"
[ "$last_sys" -gt 0 ] || fail "no save was ever made"

# The next start loads the system data and goes on saving, whatever temporary file was left.
dir=$(store)
before=$last_sys
start
for _ in $(seq 1 120); do
  read -r state value <<<"$(check "$dir/system.sav" 0)"
  [ "$state" = ok ] && [ "$value" -gt "$before" ] && break
  sleep 0.25
done
[ "$state" = ok ] && [ "$value" -gt "$before" ] && pass "the next start loads system.sav and saves on ($before, then $value)" \
  || fail "after the ends the start did not save on ($state $value after $before)"
wine_run "$bin/closewin.exe" QEV_ADV_TWL "$name" || fail "closewin found no window"
wait_exit "$main" 30 && [ "$code" = 0 ] && pass "the program ended with 0" || fail "the program ended with '$code'"
[ -z "$(ls "$dir"/*.new~ 2>/dev/null)" ] && pass "no temporary file left after a clean end" \
  || fail "temporary files left: $(ls "$dir"/*.new~)"

# The title's load entry and slot 1: the script resumes from the slot's counter, far below the
# one the title path set.
read -r state slot <<<"$(check "$dir/game_001.sav" 1)"
set_title_flag "$dir/system.sav"
start
if win=$(wait_window "^$title \\(64-bit\\)\$" 30); then
  loaded=""
  for _ in $(seq 1 40); do
    sleep 0.5
    read -r state value <<<"$(check "$dir/system.sav" 0)"
    [ "$state" = ok ] && [ "$value" = 1000000 ] && break
  done
  [ "$value" = 1000000 ] || fail "the title path did not run (system counter $state $value)"
  wait_same "$win" "$work/title.bmp" 30 || fail "the title did not show ($diff pixels differ)"
  click 400 384                                    # load
  wait_pixel 790 5 "20 60 40" 20 || fail "the load screen did not open"
  sleep 0.6                                        # its page slides in
  click 76 86                                      # slot 1
  for _ in $(seq 1 60); do
    sleep 0.25
    read -r state value <<<"$(check "$dir/game_001.sav" 1)"
    [ "$state" = ok ] && [ "$value" != "$slot" ] && { loaded=$value; break; }
  done
  [ -n "$loaded" ] && [ "$loaded" -gt "$slot" ] && [ "$loaded" -lt 1000000 ] \
    && pass "slot 1 ($slot) loads and its script saves on ($loaded)" \
    || fail "slot 1 ($slot) was not loaded (slot 1 now $state $value)"
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$name" || fail "closewin found no window"
  wait_exit "$main" 30 && [ "$code" = 0 ] && pass "the loaded game ended with 0" || fail "the loaded game ended with '$code'"
else
  fail "the window did not appear for the load"
fi
grep -qi 'unhandled\|backtrace' "$work/engine.log" && fail "Wine reported a crash: $(grep -i -m1 'unhandled' "$work/engine.log")"

if [ "$fails" != 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-crash_save" && cp "$work/engine.log" "$work"/*.png "$ENGINE_WIN_BUILD/e2e-crash_save/" 2>/dev/null
fi
echo "$fails failure(s)"
[ "$fails" = 0 ]
