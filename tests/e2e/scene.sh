#!/usr/bin/env bash
# The demo scene in a real window: sceneprobe.exe loads the scene from a graphic.dat made by the
# native tools into the layers, fades it in and presents it frame by frame; a screenshot of its
# client area must equal, pixel for pixel, surface 0 as the native demopics composes the same
# frame. Checked half-way through the fade and after it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
[ -n "${DISPLAY:-}" ] || { echo "scene: no display (start tools/wine/session.sh first)"; exit 1; }
probe="$bin/sceneprobe.exe"
tools="$ENGINE_HOST_BUILD/bin"
for f in "$probe" "$tools/demopics" "$tools/datpack"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "scene: $f is missing"; exit 1; }
done
pid=""
# A probe still running is asked to quit through its run folder before that folder goes.
quit_probe() { if [ -n "$pid" ]; then touch "$work/run/quit.txt"; sleep 1; kill "$pid" 2>/dev/null; fi; }
trap 'quit_probe; cleanup' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/poll.bash"
shot_equals() { # frames x y w h: a screenshot of the window's client area equals the composition
  import -window root "$work/root_$1.png" &&
    convert "$work/root_$1.png" -crop "${4}x${5}+${2}+${3}" +repage "$work/shot_$1.png" || return 1
  diff=$(compare -metric AE "$work/native_$1.bmp" "$work/shot_$1.png" null: 2>&1)
  [ "$diff" = "0" ]
}

w=800 h=600
mkdir -p "$work/pics" "$work/base" "$work/run"
"$tools/demopics" pictures "$work/pics" $w $h || { echo "scene: demopics failed"; exit 1; }
"$tools/datpack" "$work/base/graphic.dat" --lzss "$work"/pics/*.bmp >/dev/null ||
  { echo "scene: datpack failed"; exit 1; }

for frames in 15 45; do
  "$tools/demopics" compose "$work/base" $w $h $frames "$work/native_$frames.bmp" ||
    { fail "native compose of frame $frames"; continue; }
  rm -f "$work/run/status.txt" "$work/run/quit.txt"
  wine_run "$probe" "$(winpath "$work/base/")" "$(winpath "$work/run")" \
    $w $h $frames >"$work/probe_$frames.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    [ -f "$work/run/status.txt" ] && break
    sleep 0.1
  done
  read -r word x y cw ch < "$work/run/status.txt" 2>/dev/null || word=""
  if [ "$word" != "done" ]; then
    fail "frame $frames: the probe reported '${word:-nothing}'"
  else
    # The window shows the last frame once it has repainted: poll the screen until it does.
    if poll 15 shot_equals "$frames" "$x" "$y" "$cw" "$ch"; then
      pass "frame $frames on screen equals the native composition"
    else
      fail "frame $frames: $diff pixels differ"
      mkdir -p "$ENGINE_WIN_BUILD/e2e-scene" && cp "$work"/*_$frames.* "$ENGINE_WIN_BUILD/e2e-scene/"
    fi
  fi
  touch "$work/run/quit.txt"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
done
[ "$fails" -eq 0 ] && echo "scene: all passed"
exit $fails
