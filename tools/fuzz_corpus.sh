#!/usr/bin/env bash
# Writes the committed seed corpora of the fuzz targets, tests/fuzz/corpus/<target>/, with the
# content writers (fuzzseeds, built in the native tree) and, for the Ogg Vorbis loader, with sox
# as the demo's music is made. Seeds of the same names are overwritten; other files (inputs that
# once crashed a target) stay.
#   tools/fuzz_corpus.sh [NATIVE_BUILD_DIR]   (default build/native)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
out=$root/tests/fuzz/corpus
cmake --build "$build" -j8 --target fuzzseeds >/dev/null
mkdir -p "$out"
"$build/bin/fuzzseeds" "$out" "$root"
mkdir -p "$out/sound_ogg"
sox -R -n -r 8000 -c 1 -C 0 "$out/sound_ogg/mono.ogg" synth 0.05 sine 440
sox -R -n -r 11025 -c 2 -C 0 "$out/sound_ogg/stereo.ogg" synth 0.05 sine 220 sine 330
echo "fuzz_corpus: seeds written to $out"
