#!/usr/bin/env bash
# Plays the demo's music (entry 0 of the demo's sound.dat, Ogg Vorbis) through the channel
# functions, the sound manager and DirectSound on a window under Wine for 8 s (the 5 s stream
# ring of 16 blocks of 0.3125 s is refilled about 25 times meanwhile), records it from a null
# sink of its own and checks that it is loud enough, lasts as long as it played and keeps its
# place in the music throughout: stream_order.py finds each stretch of the recording, sample
# by sample, in sox's decode of the same entry. A block that was skipped, played twice, cut or
# left stale, or a refill too late or into the playing block, moves the music back or forward
# by a block or more. Hiccups of the output under load (silence inserted, a few milliseconds
# dropped) are listed and tolerated within limits measured on a loaded machine; each of those
# faults spliced into this very recording must be caught.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
# The session's sound server is needed even where a display is set: read its settings always.
envf="$ENGINE_WIN_BUILD/wine-session.env"
if [ ! -f "$envf" ]; then echo "music: no Wine session for $ENGINE_WIN_BUILD" >&2; exit 1; fi
# shellcheck disable=SC1090
. "$envf"
dat="$ENGINE_HOST_BUILD/demo/base/sound.dat"
if [ ! -f "$dat" ]; then echo "music: $dat is missing (build the demo content)" >&2; exit 1; fi
seconds=8
# The analysis needs numpy: the system's Python, which the setup gives it.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
rec_pid=""
sink="music_e2e_$$"
module=$(pactl load-module module-null-sink sink_name="$sink") || { echo "music: no sink" >&2; exit 1; }
cleanup_extra() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
  pactl unload-module "$module" 2>/dev/null
}
mkdir -p "$work/base"
cp "$dat" "$work/base/sound.dat"
# The folder as the Windows program sees it, through Wine's drive Z:.
folder=$(winpath "$work/base/")

parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 --latency-msec=50 > "$work/rec.raw" &
rec_pid=$!
recorded() { stat -c %s "$work/rec.raw" 2>/dev/null || echo 0; }
wait_recorded() { # bytes: waits up to 10 s until the recording holds that many bytes
  for _ in $(seq 1 100); do [ "$(recorded)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}
wait_recorded 88200 || { echo "music: the recorder delivers nothing" >&2; exit 1; }
PULSE_SINK="$sink" SND_DAT_FOLDER="$folder" SND_DAT_ENTRY=0 SND_PLAY_SECONDS=$seconds \
  wine_run "$ENGINE_WIN_BUILD/tests/test_sound_win.exe" \
  --gtest_filter=DirectSound.StreamsAnArchiveEntry > "$work/run.log" 2>&1
status=$?
wait_recorded $(( $(recorded) + 88200 ))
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

# With E2E_AUDIO_LOG set (noise measurements), the figures of each run go to that file and the
# recording beside it.
[ -n "${E2E_AUDIO_LOG:-}" ] && cp "$work/rec.raw" "${E2E_AUDIO_LOG%.*}-music-$$.raw"
"$py" "$(dirname "$0")/stream_order.py" "$work/rec.raw" "$work/ref.raw" --channels 0,1 --from-start \
  --played "$seconds" --heard "$work/heard.raw" --name music ${E2E_AUDIO_LOG:+--json "$E2E_AUDIO_LOG"} > "$work/span" || exit 1
read -r start length < "$work/span"
stat=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/heard.raw" -n trim "$start" "$length" remix 2 stat 2>&1)
echo "$stat"
rms=$(echo "$stat" | awk '/RMS +amplitude/ {print $3}')
freq=$(echo "$stat" | awk '/Rough +frequency/ {print $3}')
awk -v r="$rms" -v f="$freq" 'BEGIN {
  ok = (r > 0.20 && r < 0.40 && f > 260 && f < 295);
  printf "music: RMS %.3f (expected about 0.29), frequency %d Hz (expected 277)\n", r, f;
  exit ok ? 0 : 1 }'
