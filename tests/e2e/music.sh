#!/usr/bin/env bash
# Plays the demo's music (entry 0 of the demo's sound.dat, Ogg Vorbis) through the channel
# functions, the sound manager and DirectSound on a window under Wine for 8 s (the 5 s stream
# ring of 16 blocks of 0.3125 s is refilled about 25 times meanwhile), records it from a null
# sink of its own and checks that it is loud enough, lasts as long as it played, has no silent
# stretch and keeps its place in the music throughout: the music's right channel is a 277.18 Hz
# tone under a 0.5 Hz tremolo, so the recording's level curve, matched against the same curve of
# the decoded entry, tells where in the music each second of the recording lies. A block that
# was skipped, played twice or left stale shifts that place by 0.3 s or more. Short hiccups of
# the output under load (a few milliseconds of silence, seen as phase jumps of the tone) shift
# it by far less; they are listed but do not fail the test.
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

# The reference: entry 0 as stored in the archive (header: index offset at 8, entry count at 12;
# index records of offset, size, decoder, reserved), decoded by sox.
python3 - "$dat" "$work/music.ogg" <<'PY' || { echo "music: cannot read entry 0 of $dat" >&2; exit 1; }
import struct, sys
d = open(sys.argv[1], 'rb').read()
index, count = struct.unpack_from('<II', d, 8)
if count < 1 or index + 16 > len(d):
    sys.exit(1)
off, size = struct.unpack_from('<II', d, index)
if off + size > len(d):
    sys.exit(1)
open(sys.argv[2], 'wb').write(d[off:off + size])
PY
sox -t ogg "$work/music.ogg" -t raw -r 44100 -e signed -b 16 -c 2 "$work/ref.raw" || { echo "music: sox cannot decode the entry" >&2; exit 1; }

python3 - "$work/rec.raw" "$work/ref.raw" "$seconds" > "$work/span" <<'PY' || exit 1
import struct, sys, math
win = 882  # 20 ms
def right(path):
    data = open(path, 'rb').read()
    n = len(data) // 4
    return struct.unpack('<%dh' % (n * 2), data[:n * 4])[1::2]
def levels(x):
    return [math.sqrt(sum(s * s for s in x[i:i + win]) / win) for i in range(0, len(x) - win, win)]
rec, ref = right(sys.argv[1]), right(sys.argv[2])
played = float(sys.argv[3])
rms, ref_rms = levels(rec), levels(ref)
# The tremolo keeps the tone between about 60 % and 100 % of its peak level (RMS 11585).
quiet = 3000
loud = [i for i, r in enumerate(rms) if r > quiet]
ref_first = next(i for i, r in enumerate(ref_rms) if r > quiet)
if not loud:
    print("no music in the recording", file=sys.stderr); sys.exit(1)
first, last = loud[0], loud[-1]
span = (last - first + 1) * 0.02
print("music span %.2f s" % span, file=sys.stderr)
failed = False
if span < played - 0.6 or span > played + 0.6:
    print("the music lasts %.2f s instead of about %.1f s" % (span, played), file=sys.stderr); failed = True
# Silent stretches: one of 100 ms or more is no hiccup of the output.
runs, start = [], None
for i in range(first + 1, last + 1):
    if rms[i] < quiet and start is None:
        start = i
    elif rms[i] >= quiet and start is not None:
        runs.append((start, i - start)); start = None
for s0, length in runs:
    t = (s0 - first) * 0.02
    if length >= 5:
        print("silent for %.2f s at %.2f s" % (length * 0.02, t), file=sys.stderr); failed = True
    else:
        print("output hiccup: %d ms quiet at %.2f s" % (length * 20, t), file=sys.stderr)
# The place in the music: each second of the recording (stepping by half a second) against the
# reference's level curve, lags of up to 1.5 s either way; it must stay within 60 ms of the start.
seg = 50
worst = 0
for a in range(first + 2, last - seg, 25):
    best, best_lag = None, None
    for lag in range(-75, 76):
        b = ref_first + (a - first) + lag
        if b < 0 or b + seg > len(ref_rms):
            continue
        e = sum((rms[a + k] - ref_rms[b + k]) ** 2 for k in range(seg))
        if best is None or e < best:
            best, best_lag = e, lag
    if best_lag is None:
        continue
    worst = max(worst, abs(best_lag))
    if abs(best_lag) > 3:
        print("at %.2f s the recording is %+d ms off its place in the music" % ((a - first) * 0.02, best_lag * 20),
              file=sys.stderr); failed = True
print("largest offset from the music's place: %d ms" % (worst * 20), file=sys.stderr)
# Phase jumps of the tone: hiccups of the output, listed only.
def phase(i):
    x = rec[i * win:(i + 1) * win]
    w = 2 * math.pi * 277.18 / 44100
    c = sum(v * math.cos(w * (i * win + k)) for k, v in enumerate(x))
    s = sum(v * math.sin(w * (i * win + k)) for k, v in enumerate(x))
    return math.atan2(s, c)
jumps, prev = [], phase(first + 1)
for i in range(first + 2, last):
    p = phase(i)
    if abs((p - prev + math.pi) % (2 * math.pi) - math.pi) > 0.2:
        jumps.append(i)
    prev = p
if jumps:
    print("output hiccups (phase jumps) at %s s" % ", ".join("%.2f" % ((j - first) * 0.02) for j in jumps[:10]),
          file=sys.stderr)
if failed:
    sys.exit(1)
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
