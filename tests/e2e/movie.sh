#!/usr/bin/env bash
# The demo movie on screen: movieprobe.exe plays base/opening.avi (made by the native build's
# demo content) through the movie player, its video window stretched to 640 x 480. A screenshot
# during playback must show the colour-bar pattern inside the video window: the seven bars of
# the top two thirds in their order and colours, stretched over the whole window. The movie must then play to its end.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
[ -n "${DISPLAY:-}" ] || { echo "movie: no display (start tools/wine/session.sh first)"; exit 1; }
probe="$bin/movieprobe.exe"
movie="$ENGINE_HOST_BUILD/demo/base/opening.avi"
for f in "$probe" "$movie"; do
  [ -f "$f" ] || { echo "movie: $f is missing"; exit 1; }
done
pid=""
# A probe still running is asked to quit through its run folder before that folder goes.
quit_probe() { if [ -n "$pid" ]; then touch "$work/run/quit.txt"; sleep 1; kill "$pid" 2>/dev/null; fi; }
trap 'quit_probe; cleanup' EXIT

w=640 h=480
mkdir -p "$work/run"
wine_run "$probe" "$(winpath "$movie")" "$(winpath "$work/run")" $w $h \
  >"$work/probe.log" 2>&1 &
pid=$!

status() {
  word=""
  [ -f "$work/run/status.txt" ] && read -r word a b c d < "$work/run/status.txt"
}
word=""
for _ in $(seq 1 300); do
  status
  [ -n "$word" ] && break
  sleep 0.1
done
if [ "$word" != "playing" ]; then
  fail "the probe reported '${word:-nothing}' instead of playing"
else
  x=$a y=$b vw=$c vh=$d
  [ "$vw" = "$w" ] && [ "$vh" = "$h" ] && pass "video window is ${vw}x${vh}" ||
    fail "video window is ${vw}x${vh}, not ${w}x${h}"
  # The video window shows the bars once the first frames are drawn: poll the screen while
  # the movie plays.
  bars_shown() {
    import -window root "$work/root.png" &&
      convert "$work/root.png" -crop "${vw}x${vh}+${x}+${y}" +repage "$work/shot.png" || { why="no screenshot"; return 1; }
    # The bars: white, yellow, cyan, green, magenta, red, blue, each sampled in its middle; a
    # channel is lit (over 150) or dark (under 60), whatever levels the codecs settle on.
    local expect=(111 110 011 010 101 100 001) row=$((vh / 3)) i px got gr gg gb v mask
    for i in 0 1 2 3 4 5 6; do
      px=$(( (2 * i + 1) * vw / 14 ))
      got=$(convert "$work/shot.png" -format "%[fx:int(255*p{$px,$row}.r)],%[fx:int(255*p{$px,$row}.g)],%[fx:int(255*p{$px,$row}.b)]" info: 2>/dev/null)
      IFS=, read -r gr gg gb <<< "$got"
      mask=""
      for v in "$gr" "$gg" "$gb"; do
        if [ -z "$v" ]; then mask="${mask}?"
        elif [ "$v" -gt 150 ]; then mask="${mask}1"
        elif [ "$v" -lt 60 ]; then mask="${mask}0"
        else mask="${mask}?"; fi
      done
      [ "$mask" = "${expect[$i]}" ] || { why="bar $i at ($px, $row) is ($got), expected lit channels ${expect[$i]}"; return 1; }
    done
  }
  still_playing() { status; [ "$word" = "playing" ]; }
  bad=1
  for _ in $(seq 1 50); do
    bars_shown && { bad=0; break; }
    still_playing || break
    sleep 0.1
  done
  [ "$bad" = 0 ] || fail "$why"
  [ "$bad" = 0 ] && pass "the screenshot during playback shows the colour bars"
  [ "$bad" = 0 ] || { mkdir -p "$ENGINE_WIN_BUILD/e2e-movie" && cp "$work"/*.png "$ENGINE_WIN_BUILD/e2e-movie/"; }

  for _ in $(seq 1 300); do
    status
    [ "$word" = "done" ] || [ "$word" = "timeout" ] && break
    sleep 0.1
  done
  if [ "$word" = "done" ]; then
    # Three seconds of movie: it must not have ended at once.
    [ "$a" -ge 2000 ] && pass "played to its end after $a ms" || fail "ended after only $a ms"
  else
    fail "the movie did not end (${word:-no report})"
  fi
fi
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""
[ "$fails" -eq 0 ] && echo "movie: all passed"
exit $fails
