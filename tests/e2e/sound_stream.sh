#!/usr/bin/env bash
# Streams a 6.5 s tone through DirectSound under Wine (more than the 5 s ring, so the refill
# thread refills it many times) and records it meanwhile from a null sink of its own (so that
# other programs playing into the session's sink do not mix in). The left channel is a 440 Hz
# tone, whose level and frequency are checked. The right channel is a known noise sequence, so
# the recording shows sample by sample which frames of the sound it holds: stream_order.py
# must find every frame of the sound from the first to the last, in order. A block played
# twice, skipped, cut short or left stale in the ring, or a refill too late or into the
# playing block, moves that order back or forward by a block (0.3125 s) or by the ring (5 s).
# The output under Wine and PulseAudio inserts silence and drops a few milliseconds under
# load; those are listed and tolerated within limits measured on a loaded machine. The same
# analysis must catch each of those faults spliced into this very recording.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
# The session's sound server is needed even where a display is set: read its settings always.
envf="$ENGINE_WIN_BUILD/wine-session.env"
if [ ! -f "$envf" ]; then echo "sound_stream: no Wine session for $ENGINE_WIN_BUILD" >&2; exit 1; fi
# shellcheck disable=SC1090
. "$envf"
# The analysis needs numpy: the system's Python, which the setup gives it.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
rec_pid=""
sink="snd_e2e_$$"
module=$(pactl load-module module-null-sink sink_name="$sink") || { echo "sound_stream: no sink" >&2; exit 1; }
cleanup_extra() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
  pactl unload-module "$module" 2>/dev/null
}

# A new null sink hands its monitor nothing for its first seconds and then settles its timing;
# with the recorder's default (large) fragments, the start of a recording and its last moments
# are lost too. Record in small fragments, and start the player only once half a second of data
# has come in; after the player ends, stop only once another half second has been recorded.
parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 --latency-msec=50 > "$work/rec.raw" &
rec_pid=$!
recorded() { stat -c %s "$work/rec.raw" 2>/dev/null || echo 0; }
wait_recorded() { # bytes: waits up to 10 s until the recording holds that many bytes
  for _ in $(seq 1 100); do [ "$(recorded)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}
wait_recorded 88200 || { echo "sound_stream: the recorder delivers nothing" >&2; exit 1; }
PULSE_SINK="$sink" SND_TONE_SECONDS=6.5 SND_TONE_CODED=1 wine_run "$ENGINE_WIN_BUILD/tests/test_sound_win.exe" \
  --gtest_filter=DirectSound.StreamsAToneUntilItEnds > "$work/run.log" 2>&1
status=$?
wait_recorded $(( $(recorded) + 88200 ))
kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
cat "$work/run.log"
if [ $status -ne 0 ]; then echo "sound_stream: the player failed" >&2; exit 1; fi
if grep -q SKIPPED "$work/run.log"; then echo "sound_stream: no sound output in the session" >&2; exit 1; fi

# The sound as the player makes it: a 440 Hz tone on the left, the noise sequence on the right.
"$py" -c 'import sys; sys.path.insert(0, sys.argv[1]); import stream_order as s
s.coded_sound(6.5).astype("<i2").tofile(sys.argv[2])' "$(dirname "$0")" "$work/ref.raw" || exit 1
# With E2E_AUDIO_LOG set (noise measurements), the figures of each run go to that file and the
# recording beside it.
[ -n "${E2E_AUDIO_LOG:-}" ] && cp "$work/rec.raw" "${E2E_AUDIO_LOG%.*}-sound_stream-$$.raw"
"$py" "$(dirname "$0")/stream_order.py" "$work/rec.raw" "$work/ref.raw" --channels 1 --from-start --to-end \
  --heard "$work/heard.raw" --name sound_stream ${E2E_AUDIO_LOG:+--json "$E2E_AUDIO_LOG"} > "$work/span" || exit 1
read -r start length < "$work/span"
stat=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/heard.raw" -n trim "$start" "$length" remix 1 stat 2>&1)
echo "$stat"
rms=$(echo "$stat" | awk '/RMS +amplitude/ {print $3}')
freq=$(echo "$stat" | awk '/Rough +frequency/ {print $3}')
awk -v r="$rms" -v f="$freq" 'BEGIN {
  ok = (r > 0.30 && r < 0.41 && f > 420 && f < 460);
  printf "sound_stream: RMS %.3f (expected 0.354), frequency %d Hz (expected 440)\n", r, f;
  exit ok ? 0 : 1 }'
