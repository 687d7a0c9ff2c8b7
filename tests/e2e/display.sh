#!/usr/bin/env bash
# Display modes for real: under an X server with the dummy video driver and several modes, a
# probe program presents a frame of four coloured quadrants through the GDI back buffer and
# switches display modes through Device_SetDisplayMode. Screenshots must show the frame at the
# right place and size in the window mode, in the borderless mode (letterboxed on screens of
# another aspect) and in full screen after a real change of the display mode; the desktop's
# mode must come back after leaving full screen and at the probe's end, and another window's
# placement must be put back after full screen.
set -u
src=${ENGINE_SOURCE_DIR:?}
# The prefix, the X server's files and the screenshots stay in the build for a look after a
# failure.
e2e_work="${ENGINE_WIN_BUILD:?}/e2e-display"
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
probe="$bin/displayprobe.exe"
[ -f "$probe" ] || { echo "display: $probe is missing"; exit 1; }

rm -rf "$work/run" "$work/shots"
mkdir -p "$work/run" "$work/shots"
# A prefix of its own, beside its X server.
prefix="$work/wineprefix"
run="$work/run"

# An X server of its own with the dummy driver, whose display modes really change.
disp=$("$src/tools/wine/xdummy.sh" start "$work/x") || { echo "display: no X server"; exit 1; }
export DISPLAY=$disp WINEPREFIX=$prefix WINEDEBUG=-all
unset WAYLAND_DISPLAY

cleanup_extra() {
  echo quit > "$run/command.txt"
  echo quit > "$run/bystander-cmd.txt"
  sleep 1
  "$server" -k >/dev/null 2>&1
  "$src/tools/wine/xdummy.sh" stop "$work/x"
}

"$src/tools/wine/session.sh" prefix "$prefix" || { echo "display: no Wine prefix"; exit 1; }

screen_size() { xrandr 2>/dev/null | sed -nE 's/.*current ([0-9]+) x ([0-9]+).*/\1x\2/p' | head -n1; }
status_field() { # name [count]: the values after a word of the last status line
  awk -v k="$1" -v n="${2:-1}" '{ for (i = 1; i <= NF; i++) if ($i == k) { s = $(i + 1); for (j = 2; j <= n; j++) s = s " " $(i + j); print s } }' "$run/status.txt"
}
wait_for() { # file pattern
  for _ in $(seq 1 120); do
    [ -f "$1" ] && grep -q "$2" "$1" && return 0
    sleep 0.25
  done
  return 1
}
send() { # text seq: send a probe command and wait for its status
  echo "$1" > "$run/command.txt"
  wait_for "$run/status.txt" "^seq $2 " || { fail "no status after '$1'"; return 1; }
}
. "$src/tests/e2e/lib/poll.bash"
shot_shows() { # shot x y w h [sw sh]
  local shot="$work/shots/$1.png"; shift
  import -window root "$shot" || return 1
  python3 "$src/tests/e2e/display_frame.py" "$shot" "$@" > "$shot.log" 2>&1
}
frame_at() { # shot x y w h [sw sh]: the screen shows the frame there once it has repainted
  poll 10 shot_shows "$@"; local rc=$?
  cat "$work/shots/$1.png.log" 2>/dev/null
  return $rc
}
# The screen's size settles after a mode change; a wrong size that stays is a failure.
size_now() { [ "$(screen_size)" = "$1" ]; }
size_is() { poll 5 size_now "$1"; }
bystander_send() { # command: once the bystander has taken the previous one
  for _ in $(seq 1 40); do [ -e "$run/bystander-cmd.txt" ] || break; sleep 0.25; done
  echo "$1" > "$run/bystander-cmd.txt"
}
bystander_rect() {
  rm -f "$run/bystander.txt"
  bystander_send report
  wait_for "$run/bystander.txt" . && cat "$run/bystander.txt"
}
start_probe() { # width height mode
  rm -f "$run/status.txt" "$run/done.txt"
  ( cd "$run" && wine_run "$probe" probe "$(winpath "$run")" "$@" >>"$run/probe.log" 2>&1 ) &
  wait_for "$run/status.txt" "^seq 0 " || { fail "the probe did not start"; return 1; }
}
stop_probe() {
  echo quit > "$run/command.txt"
  wait_for "$run/done.txt" done
}

# --- A desktop of 1920 x 1080, a frame of 800 x 600 (4:3) -----------------------------------
"$server" -p
( cd "$run" && wine_run "$probe" bystander "$(winpath "$run")" 1300 700 400 300 >>"$run/bystander.log" 2>&1 ) &
before=""
for _ in $(seq 1 40); do before=$(bystander_rect) && [ -n "$before" ] && break; sleep 0.25; done
check "bystander window is up ($before)" test -n "$before"

if start_probe 800 600 0; then
  check "window mode" test "$(status_field mode)" = 0
  check "window client area is 800 x 600" test "$(status_field client 4 | cut -d' ' -f3-)" = "800 600"
  read -r cx cy _ <<<"$(status_field client 4)"
  check "window frame at the client area ($cx, $cy)" frame_at window "$cx" "$cy" 800 600 1920 1080

  send "mode 2" 1 && {
    check "borderless result" test "$(status_field result)" = 0
    check "borderless offset (240, 0)" test "$(status_field offset 2)" = "240 0"
    check "borderless scale 1.8" test "$(status_field scale 2)" = "1.8000 1.8000"
    check "borderless back buffer 1920 x 1080, margins (240, 0)" test "$(status_field buffer 4)" = "1920 1080 240 0"
    check "borderless frame pillarboxed" frame_at borderless 240 0 1440 1080 1920 1080
    check "borderless changes no resolution" size_is 1920x1080
  }

  send "mode 1" 2 && {
    check "full-screen result" test "$(status_field result)" = 0
    check "display mode changed to 800 x 600" size_is 800x600
    check "full-screen back buffer 800 x 600" test "$(status_field buffer 4)" = "800 600 0 0"
    check "full-screen frame fills the screen" frame_at fullscreen 0 0 800 600 800 600
    check "other windows' placements saved" test "$(status_field places)" -ge 1
    bystander_send "move 20 20"
    moved=""
    for _ in $(seq 1 40); do moved=$(bystander_rect) && [ -n "$moved" ] && [ "$moved" != "$before" ] && break; sleep 0.25; done
    echo "other window during full screen: ${moved:-no report}"
  }

  send "mode 0" 3 && {
    check "window result" test "$(status_field result)" = 0
    check "desktop mode restored after full screen" size_is 1920x1080
    read -r cx cy _ <<<"$(status_field client 4)"
    check "window frame again at ($cx, $cy)" frame_at window-again "$cx" "$cy" 800 600 1920 1080
    placed_back() { after=$(bystander_rect); [ "$after" = "$before" ]; }
    check "other window's placement put back" poll 5 placed_back
    echo "other window after full screen: $after"
  }

  send "mode 1" 4 && check "full screen again" size_is 800x600
  check "probe ends" stop_probe
  check "desktop mode restored at the end" size_is 1920x1080
fi
echo quit > "$run/bystander-cmd.txt"
sleep 0.5
"$server" -k >/dev/null 2>&1
sleep 0.5

# --- A desktop of 1280 x 1024 (5:4), a frame of 1280 x 720 (16:9) ----------------------------
xrandr --output DUMMY0 --mode 1280x1024 >/dev/null 2>&1 || xrandr -s 1280x1024 >/dev/null 2>&1
"$server" -p
if start_probe 1280 720 2; then
  check "borderless from the start" test "$(status_field mode)" = 2
  check "letterbox offset (0, 152)" test "$(status_field offset 2)" = "0 152"
  check "letterboxed frame" frame_at letterbox 0 152 1280 720 1280 1024

  # A wide frame on a screen that is not wide takes a mode of the screen's shape: 1280 x 960,
  # not the wide 1280 x 720 or 1280 x 768.
  send "mode 1" 1 && {
    check "full-screen result" test "$(status_field result)" = 0
    check "display mode 1280 x 960" size_is 1280x960
    check "full-screen offset (0, 120)" test "$(status_field offset 2)" = "0 120"
    check "full-screen frame centred" frame_at centred 0 120 1280 720 1280 960
  }
  check "probe ends" stop_probe
  check "desktop mode 1280 x 1024 restored at the end" size_is 1280x1024
fi

if [ "$fails" != 0 ]; then
  echo "display: $fails check(s) failed (screenshots in $work/shots)"
  exit 1
fi
echo "display: all checks passed"
exit 0
