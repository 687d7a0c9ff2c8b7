#!/usr/bin/env bash
# Streams a 6.5 s tone through DirectSound under Wine (more than the 5 s ring, so the refill
# thread refills it many times) and records it meanwhile from a null sink of its own (so that
# other programs playing into the session's sink do not mix in). The recording must hold the
# tone at its level and frequency, with no gap from its first to its last block.
set -u
win=${ENGINE_WIN_BUILD:?}
envf="$win/wine-session.env"
if [ ! -f "$envf" ]; then echo "sound_stream: no Wine session for $win" >&2; exit 1; fi
# shellcheck disable=SC1090
. "$envf"
work=$(mktemp -d)
rec_pid=""
sink="snd_e2e_$$"
module=$(pactl load-module module-null-sink sink_name="$sink") || { echo "sound_stream: no sink" >&2; exit 1; }
cleanup() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
  pactl unload-module "$module" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 > "$work/rec.raw" &
rec_pid=$!
sleep 0.5
PULSE_SINK="$sink" SND_TONE_SECONDS=6.5 "${ENGINE_WINE:?}" --prefix "$win/wineprefix" "$win/tests/test_sound_win.exe" \
  --gtest_filter=DirectSound.StreamsAToneUntilItEnds > "$work/run.log" 2>&1
status=$?
sleep 0.5
kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
cat "$work/run.log"
if [ $status -ne 0 ]; then echo "sound_stream: the player failed" >&2; exit 1; fi
if grep -q SKIPPED "$work/run.log"; then echo "sound_stream: no sound output in the session" >&2; exit 1; fi

# Where the tone lies in the recording, and whether every 20 ms of it is there.
python3 - "$work/rec.raw" > "$work/span" <<'PY' || exit 1
import struct, sys, math
data = open(sys.argv[1], 'rb').read()
n = len(data) // 4
left = struct.unpack('<%dh' % (n * 2), data[:n * 4])[0::2]
win = 882  # 20 ms
rms = []
for i in range(0, n - win, win):
    seg = left[i:i + win]
    rms.append(math.sqrt(sum(s * s for s in seg) / win))
loud = [i for i, r in enumerate(rms) if r > 2000]
if not loud:
    print("no tone in the recording", file=sys.stderr); sys.exit(1)
first, last = loud[0], loud[-1]
span = (last - first + 1) * 0.02
# The first and last windows may hold the tone in part only.
gaps = [i for i in range(first + 1, last) if rms[i] < 0.5 * 11585]
print("tone span %.2f s, %d quiet windows inside it" % (span, len(gaps)), file=sys.stderr)
if span < 6.3 or span > 6.7:
    print("the tone lasts %.2f s instead of 6.5 s" % span, file=sys.stderr); sys.exit(1)
if gaps:
    print("gaps at %s s" % ", ".join("%.2f" % ((g - first) * 0.02) for g in gaps[:10]), file=sys.stderr); sys.exit(1)
# The tone's phase must run on evenly from window to window: a block played twice, skipped
# or cut would show as a jump.
def phase(i):
    seg = left[i * win:(i + 1) * win]
    w = 2 * math.pi * 440.0 / 44100
    c = sum(x * math.cos(w * (i * win + k)) for k, x in enumerate(seg))
    s = sum(x * math.sin(w * (i * win + k)) for k, x in enumerate(seg))
    return math.atan2(s, c)
jumps = []
prev = phase(first + 1)
for i in range(first + 2, last):
    p = phase(i)
    d = (p - prev + math.pi) % (2 * math.pi) - math.pi
    if abs(d) > 0.2:
        jumps.append(i)
    prev = p
if jumps:
    print("phase jumps at %s s" % ", ".join("%.2f" % ((j - first) * 0.02) for j in jumps[:10]), file=sys.stderr); sys.exit(1)
# The region without its first and last window, for sox.
print("%.3f %.3f" % ((first + 1) * 0.02, span - 0.04))
PY
read -r start length < "$work/span"
stat=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/rec.raw" -n trim "$start" "$length" remix 1 stat 2>&1)
echo "$stat"
rms=$(echo "$stat" | awk '/RMS +amplitude/ {print $3}')
freq=$(echo "$stat" | awk '/Rough +frequency/ {print $3}')
awk -v r="$rms" -v f="$freq" 'BEGIN {
  ok = (r > 0.30 && r < 0.41 && f > 420 && f < 460);
  printf "sound_stream: RMS %.3f (expected 0.354), frequency %d Hz (expected 440)\n", r, f;
  exit ok ? 0 : 1 }'
