#!/usr/bin/env bash
# Lays out the play folder: engine.exe and Trevix.exe beside the game's data folder base\.
#   layout_game.sh ENGINE_EXE TREVIX_EXE DEMO_BASE DEST
# DEST is made anew; DEMO_BASE is the native build's demo/base.
set -euo pipefail
engine=$1 trevix=$2 base=$3 dest=$4
for f in "$engine" "$trevix" "$base/config.dat"; do
  [ -f "$f" ] || { echo "layout_game: $f is missing" >&2; exit 1; }
done
rm -rf "$dest"
mkdir -p "$dest/base"
cp "$engine" "$dest/engine.exe"
cp "$trevix" "$dest/Trevix.exe"
cp -R "$base/." "$dest/base/"
