#!/usr/bin/env bash
# Streams a 6.5 s tone through DirectSound under Wine (more than the 5 s ring, so the refill
# thread refills it many times) and records it meanwhile from a null sink of its own (so that
# other programs playing into the session's sink do not mix in). The left channel is a 440 Hz
# tone, whose level and frequency are checked. The right channel is a known noise sequence, so
# every few frames of the recording tell exactly which frames of the sound they hold: the
# recording must hold every frame of the sound from the first to the last, in order. A block
# played twice, skipped, cut short or left stale in the ring moves that order by a block
# (0.3125 s) or by the ring (5 s), or leaves a silence as long as the missing part. The output
# under Wine and PulseAudio may adjust its clock by a frame, or drop or insert a few
# milliseconds, now and then; those are reported and tolerated up to 40 ms each and 100 ms in
# all.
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

# A new null sink hands its monitor nothing for its first seconds and then settles its timing;
# with the recorder's default (large) fragments, the start of a recording and its last moments
# are lost too. Record in small fragments, and start the player only once data is coming in.
parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 --latency-msec=50 > "$work/rec.raw" &
rec_pid=$!
for _ in $(seq 1 100); do [ -s "$work/rec.raw" ] && break; sleep 0.1; done
if [ ! -s "$work/rec.raw" ]; then echo "sound_stream: the recorder delivers nothing" >&2; exit 1; fi
sleep 0.5
PULSE_SINK="$sink" SND_TONE_SECONDS=6.5 SND_TONE_CODED=1 "${ENGINE_WINE:?}" --prefix "$win/wineprefix" "$win/tests/test_sound_win.exe" \
  --gtest_filter=DirectSound.StreamsAToneUntilItEnds > "$work/run.log" 2>&1
status=$?
sleep 0.5
kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
cat "$work/run.log"
if [ $status -ne 0 ]; then echo "sound_stream: the player failed" >&2; exit 1; fi
if grep -q SKIPPED "$work/run.log"; then echo "sound_stream: no sound output in the session" >&2; exit 1; fi

# Where each frame of the sound lies in the recording.
python3 - "$work/rec.raw" > "$work/span" <<'PY' || exit 1
import struct, sys
rate = 44100
data = open(sys.argv[1], 'rb').read()
n = len(data) // 4
right = struct.unpack('<%dh' % (n * 2), data[:n * 4])[1::2]
frames = int(6.5 * rate)
# The sound's right channel, as the player makes it.
code, x = [], 1
for _ in range(frames):
    x = (x * 1103515245 + 12345) & 0xFFFFFFFF
    v = (x >> 16) & 0xFFFF
    code.append((v - 0x10000 if v >= 0x8000 else v) >> 2)
K = 4  # frames per key
where = {}
for i in range(frames - K + 1):
    key = tuple(code[i:i + K])
    where[key] = -1 if key in where else i  # a key that occurs twice tells nothing
pos = [where.get(tuple(right[i:i + K]), -1) for i in range(n - K + 1)]
# Runs of recorded frames that follow the sound frame by frame: sound and recorded frame at
# the start and at the end of each.
runs = []
for i, p in enumerate(pos):
    if p < 0:
        continue
    if runs and p - runs[-1][2] == 1 and i - runs[-1][3] == 1:
        runs[-1][2:] = [p, i]
    else:
        runs.append([p, i, p, i])
if not runs:
    print("no tone in the recording", file=sys.stderr); sys.exit(1)
# The longest hiccup of the output that is tolerated, and the most they may add up to: far
# less than a block of the ring.
tol, most = int(0.04 * rate), int(0.1 * rate)
faults, slips, hiccups, hiccup_frames = [], 0, [], 0
def at(f):
    return "%.3f s" % (f / rate)
first, last = runs[0], runs[-1]
if first[0] > tol:
    faults.append("the recording starts %s into the sound" % at(first[0]))
if frames - K - last[2] > tol:
    faults.append("the recording ends %s before the end of the sound" % at(frames - K - last[2]))
for prev, cur in zip(runs, runs[1:]):
    # A run ends with the key that starts at its last frame, so it covers K - 1 more frames.
    missing = cur[0] - (prev[2] + K)  # frames of the sound not heard; negative: heard again
    other = cur[1] - (prev[3] + K)    # recorded frames that are not the sound (silence)
    size = max(abs(missing), other)
    if missing < 0:
        what = "%d frames played again at %s of the sound" % (-missing, at(cur[0]))
    else:
        what = "%d frames missing and %d frames of something else at %s of the sound" % (
            missing, max(0, other), at(prev[2] + K))
    if size <= 2:
        slips += 1
    elif size <= tol:
        hiccups.append(what)
        hiccup_frames += size
    else:
        faults.append(what)
print("tone: %s to %s of the sound in %s of the recording; %d clock adjustments, %d hiccups%s"
      % (at(first[0]), at(last[2] + K), at(last[3] - first[1] + K), slips, len(hiccups),
         (": " + "; ".join(hiccups)) if hiccups else ""), file=sys.stderr)
if hiccup_frames > most:
    faults.append("the hiccups add up to %s" % at(hiccup_frames))
if faults:
    print("the recording does not hold the sound in order: " + "; ".join(faults[:10]), file=sys.stderr)
    sys.exit(1)
# The tone without its first and last 20 ms, for sox.
start = first[1] - first[0] + int(0.02 * rate)
end = last[3] + (frames - last[2]) - int(0.02 * rate)
print("%.4f %.4f" % (start / rate, (end - start) / rate))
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
