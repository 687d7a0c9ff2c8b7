#!/usr/bin/env bash
# Plays the demo's music (entry 0 of the demo's sound.dat, Ogg Vorbis) through the channel
# functions, the sound manager and DirectSound on a window under Wine for 8 s (the 5 s stream
# ring is refilled about 25 times meanwhile), records it from a null sink of its own and checks
# that it is loud enough, lasts as long as it played and runs without a gap or a jump: the
# music's right channel is a 277.18 Hz tone under a slow tremolo, whose phase must run on evenly.
set -u
win=${ENGINE_WIN_BUILD:?}
host=${ENGINE_HOST_BUILD:?}
envf="$win/wine-session.env"
if [ ! -f "$envf" ]; then echo "music: no Wine session for $win" >&2; exit 1; fi
# shellcheck disable=SC1090
. "$envf"
dat="$host/demo/base/sound.dat"
if [ ! -f "$dat" ]; then echo "music: $dat is missing (build the demo content)" >&2; exit 1; fi
seconds=8
work=$(mktemp -d)
rec_pid=""
sink="music_e2e_$$"
module=$(pactl load-module module-null-sink sink_name="$sink") || { echo "music: no sink" >&2; exit 1; }
cleanup() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
  pactl unload-module "$module" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/base"
cp "$dat" "$work/base/sound.dat"
# The folder as the Windows program sees it, through Wine's drive Z:.
folder="Z:$(echo "$work/base/" | tr / '\\')"

parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 --latency-msec=50 > "$work/rec.raw" &
rec_pid=$!
sleep 0.5
PULSE_SINK="$sink" SND_DAT_FOLDER="$folder" SND_DAT_ENTRY=0 SND_PLAY_SECONDS=$seconds \
  "${ENGINE_WINE:?}" --prefix "$win/wineprefix" "$win/tests/test_sound_win.exe" \
  --gtest_filter=DirectSound.StreamsAnArchiveEntry > "$work/run.log" 2>&1
status=$?
sleep 0.5
kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
cat "$work/run.log"
if [ $status -ne 0 ]; then echo "music: the player failed" >&2; exit 1; fi
if grep -q SKIPPED "$work/run.log"; then echo "music: nothing was played" >&2; exit 1; fi

python3 - "$work/rec.raw" "$seconds" > "$work/span" <<'PY' || exit 1
import struct, sys, math
data = open(sys.argv[1], 'rb').read()
played = float(sys.argv[2])
n = len(data) // 4
right = struct.unpack('<%dh' % (n * 2), data[:n * 4])[1::2]
win = 882  # 20 ms
rms = []
for i in range(0, n - win, win):
    seg = right[i:i + win]
    rms.append(math.sqrt(sum(s * s for s in seg) / win))
# The tremolo keeps the tone between about 60 % and 100 % of its peak level (RMS 11585).
loud = [i for i, r in enumerate(rms) if r > 3000]
if not loud:
    print("no music in the recording", file=sys.stderr); sys.exit(1)
first, last = loud[0], loud[-1]
span = (last - first + 1) * 0.02
gaps = [i for i in range(first + 1, last) if rms[i] < 3000]
print("music span %.2f s, %d quiet windows inside it" % (span, len(gaps)), file=sys.stderr)
if span < played - 0.6 or span > played + 0.6:
    print("the music lasts %.2f s instead of about %.1f s" % (span, played), file=sys.stderr); sys.exit(1)
if gaps:
    print("gaps at %s s" % ", ".join("%.2f" % ((g - first) * 0.02) for g in gaps[:10]), file=sys.stderr); sys.exit(1)
# A block played twice, skipped or cut shows as a jump of the tone's phase.
def phase(i):
    seg = right[i * win:(i + 1) * win]
    w = 2 * math.pi * 277.18 / 44100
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
print("%.3f %.3f" % ((first + 1) * 0.02, span - 0.04))
PY
read -r start length < "$work/span"
stat=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/rec.raw" -n trim "$start" "$length" remix 2 stat 2>&1)
echo "$stat"
rms=$(echo "$stat" | awk '/RMS +amplitude/ {print $3}')
freq=$(echo "$stat" | awk '/Rough +frequency/ {print $3}')
awk -v r="$rms" -v f="$freq" 'BEGIN {
  ok = (r > 0.20 && r < 0.40 && f > 260 && f < 295);
  printf "music: RMS %.3f (expected about 0.29), frequency %d Hz (expected 277)\n", r, f;
  exit ok ? 0 : 1 }'
