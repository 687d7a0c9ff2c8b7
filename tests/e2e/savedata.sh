#!/usr/bin/env bash
# The system data file of the real engine.exe under Wine: the first start creates it in the
# user's Documents folder, the shutdown writes the window position into it without spoiling its
# check-sum, a valid file is loaded as it is on the next start, and a damaged one is replaced.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
cleanup_extra() { [ -n "${store:-}" ] && rm -rf "$store"; }

# What a system data file holds: size, head, whether its sum from offset 40 matches, the
# window position, the first settings word and the first word of system flags.
inspect() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
rec = bytearray(b[:394720])
stored = struct.unpack_from('<I', rec, 394716)[0]
rec[394716:394720] = b'\0\0\0\0'
ok = (~sum(rec[40:]) & 0xFFFFFFFF) == stored
magic, kind, fmt, ver = struct.unpack_from('<4sIII', b, 0)
x, y, page, speed = struct.unpack_from('<iiII', b, 32)
flags = struct.unpack_from('<I', b, 216)[0]
print(len(b), magic.hex(), kind, fmt, ver, 'sum-ok' if ok else 'sum-bad', x, y, speed, flags)
PY
}
# Sets the first word of system flags; reseal 1 keeps the sum valid.
poke_flags() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, reseal = sys.argv[1], sys.argv[2] == '1'
b = bytearray(open(path, 'rb').read())
struct.pack_into('<I', b, 216, 0xFFFFFFFF)
if reseal:
    b[394716:394720] = b'\0\0\0\0'
    struct.pack_into('<I', b, 394716, ~sum(b[40:394720]) & 0xFFFFFFFF)
open(path, 'wb').write(b)
PY
}

# Runs the game until its window shows, then closes it; the exit code goes to $code.
run_once() {
  wine_run "$game/engine.exe" >/dev/null 2>&1 &
  local main=$!
  pids+=("$main")
  if ! wait_window "$title" 30 >/dev/null; then
    fail "$1: window did not appear"
    kill "$main" 2>/dev/null
    return 1
  fi
  sleep 1
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E Save (64-bit)" || fail "$1: closewin found no window"
  wait_exit "$main" 30 || fail "$1: the game did not end"
}

game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
folder="E2ESave$$"
cat > "$work/config.txt" <<CFG
[system]
windowTitle = E2E Save
myGamesFolder = $folder
frameSleepMs = 10
workMemoryMB = 4
confirmQuit = 0
screenWidth = 640
screenHeight = 480
soundEngineKind = 1
systemSound = -1 -1 -1 -1 -1
systemFontSource = -1 -1 -1
[savedata]
@0 u32 = 1
[option]
@8 u32 = 3 1 0
CFG
"$ENGINE_HOST_BUILD/bin/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "cfgwrite failed"; exit 1; }
cp "$ENGINE_HOST_BUILD/demo/base/script.dat" "$game/base/" || { echo "no demo script archive"; exit 1; }
title='E2E Save \(64-bit\)'

# 1. First start: a new file of 1 MiB with the option block's settings; the shutdown adds the
# window position, outside the sum.
run_once "first start"
# Wine may link the Documents folder to the host's home folder, so the path is globbed.
sav=$(ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata/system.sav" 2>/dev/null | head -n 1)
if [ -z "$sav" ]; then
  fail "no system.sav under My Games\\$folder\\savedata"
  rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"
  echo "$fails failure(s)"
  exit 1
fi
store=$(dirname "$(dirname "$sav")")   # My Games\<folder>, removed at the end
read -r size magic kind fmt ver sum x y speed flags <<<"$(inspect "$sav")"
[ "$size" = 1048576 ] && [ "$magic" = 51455600 ] && [ "$kind" = 0 ] && [ "$fmt" = 29 ] && [ "$ver" = 22700 ] \
  && pass "new file: size and head" || fail "new file: $size $magic $kind $fmt $ver"
[ "$sum" = sum-ok ] && pass "sum valid after the position was written" || fail "sum after shutdown: $sum"
[ "$x" != -2147483648 ] && [ "$y" != -2147483648 ] && pass "window position $x,$y stored" || fail "no window position"
[ "$speed" = 3 ] && pass "settings from the option block" || fail "message speed $speed"

# 2. A valid file is loaded as it is: a flag set in it survives the next start.
poke_flags "$sav" 1
run_once "second start"
read -r size magic kind fmt ver sum x y speed flags <<<"$(inspect "$sav")"
[ "$flags" = 4294967295 ] && [ "$sum" = sum-ok ] && pass "valid file kept" || fail "valid file: flags $flags, $sum"

# 3. A damaged one is deleted and made again with defaults.
poke_flags "$sav" 0
printf '\x01' | dd of="$sav" bs=1 seek=5000 conv=notrunc 2>/dev/null
run_once "third start"
read -r size magic kind fmt ver sum x y speed flags <<<"$(inspect "$sav")"
[ "$flags" = 0 ] && [ "$sum" = sum-ok ] && [ "$size" = 1048576 ] && pass "damaged file replaced" \
  || fail "damaged file: flags $flags, $sum, $size"

echo "$fails failure(s)"
[ "$fails" = 0 ]
