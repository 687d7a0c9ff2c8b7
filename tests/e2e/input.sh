#!/usr/bin/env bash
# Input for real: on an X server of its own (1600x900, so that the borderless mode letterboxes
# an 800x600 frame with side margins and a scale of 1.5), a probe program makes a game-like
# window, the DirectInput keyboard and mouse and a button set of four buttons, and logs the keys
# it saw pressed and the clicks with the button under the pointer. Keys and clicks are sent with
# xdotool; each must reach DirectInput in the window and hit the expected button, in the window
# mode and in the borderless letterboxed mode.
set -u
src=${ENGINE_SOURCE_DIR:?}
# The prefix and the probe's files stay in the build for a look after a failure.
e2e_work="${ENGINE_WIN_BUILD:?}/e2e-input"
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
probe="$bin/inputprobe.exe"
[ -f "$probe" ] || { echo "input: $probe is missing"; exit 1; }

rm -rf "$work/run"
mkdir -p "$work/run"
# A prefix of its own, beside its X server.
prefix="$work/wineprefix"
run="$work/run"

# An X server of its own at 1600 x 900.
n=140
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n" WINEPREFIX=$prefix WINEDEBUG=-all
unset WAYLAND_DISPLAY

cleanup_extra() {
  echo quit > "$run/command.txt"
  sleep 1
  "$server" -k >/dev/null 2>&1
  kill "$xpid" >/dev/null 2>&1
}

"$src/tools/wine/session.sh" prefix "$prefix" || { echo "input: no Wine prefix"; exit 1; }
"$server" -p >/dev/null 2>&1

wait_for() { # file pattern
  for _ in $(seq 1 120); do
    [ -f "$1" ] && grep -q "$2" "$1" && return 0
    sleep 0.25
  done
  return 1
}
status_field() { # name [count]
  awk -v k="$1" -v n="${2:-1}" '{ for (i = 1; i <= NF; i++) if ($i == k) { s = $(i + 1); for (j = 2; j <= n; j++) s = s " " $(i + j); print s } }' "$run/status.txt"
}
events() { [ -f "$run/events.txt" ] && cat "$run/events.txt"; }
# The screen position of a logical point: origin + offset + logical x scale (truncated).
screen_of() { # lx ly
  read -r ox oy <<<"$(status_field origin 2)"
  read -r fx fy <<<"$(status_field offset 2)"
  read -r sx sy <<<"$(status_field scale 2)"
  awk -v ox="$ox" -v oy="$oy" -v fx="$fx" -v fy="$fy" -v sx="$sx" -v sy="$sy" -v lx="$1" -v ly="$2" \
    'function t(v) { return v < 0 ? -int(-v) : int(v) } BEGIN { print ox + fx + t(lx * sx + 0.5 * sx), oy + fy + t(ly * sy + 0.5 * sy) }'
}
centre_of() { # button index: its logical centre
  read -r bx by bw bh <<<"$(status_field "button$1" 4)"
  echo $((bx + bw / 2)) $((by + bh / 2))
}
# What the probe's last frame saw (state.txt): a move, press or release is waited for until
# the frames have taken it, however long a loaded machine takes.
seen() { # pattern: the probe's state matches it (waits up to 10 s)
  for _ in $(seq 1 200); do
    [ -f "$run/state.txt" ] && grep -qE "$1" "$run/state.txt" && return 0
    sleep 0.05
  done
  fail "the probe did not see '$1' (its state: $(cat "$run/state.txt" 2>/dev/null))"
  return 1
}
move_to() { # x y: the pointer there, as the probe's frames see it (client pixels)
  read -r ox oy <<<"$(status_field origin 2)"
  xdotool mousemove "$1" "$2"
  seen "^pointer $(($1 - ox)) $(($2 - oy)) "
}
press_at() { move_to "$1" "$2"; xdotool mousedown 1; seen ' held 1 '; }
release_at() { move_to "$1" "$2"; xdotool mouseup 1; seen ' held 0 '; }
click_at() { press_at "$1" "$2"; release_at "$1" "$2"; }
# A key pressed and released as the probe's frames see it (unlike the shared key, which sleeps).
key() { xdotool keydown "$1"; seen ' keys [1-9]'; xdotool keyup "$1"; seen ' keys 0$'; }
expect_new() { # name pattern: a new event line (after the mark) matching pattern
  local name=$1 pattern=$2
  # The frame that saw the release or key has written its events before its state.
  if tail -n +"$((mark + 1))" "$run/events.txt" 2>/dev/null | grep -qE "$pattern"; then
    echo "ok: $name"
  else
    fail "$name (events after line $mark: $(tail -n +"$((mark + 1))" "$run/events.txt" 2>/dev/null | tr '\n' ';'))"
  fi
}
expect_none() { # name pattern
  if tail -n +"$((mark + 1))" "$run/events.txt" 2>/dev/null | grep -qE "$2"; then
    fail "$1 (events: $(tail -n +"$((mark + 1))" "$run/events.txt" | tr '\n' ';'))"
  else
    echo "ok: $1"
  fi
}
mark_events() { mark=$(events | wc -l); }

start_probe() { # width height mode
  rm -f "$run/status.txt" "$run/state.txt" "$run/done.txt" "$run/events.txt" "$run/command.txt"
  ( cd "$run" && wine_run "$probe" "$(winpath "$run")" "$@" >>"$run/probe.log" 2>&1 ) &
  wait_for "$run/status.txt" "^result " || { fail "the probe did not start"; return 1; }
  seen '^pointer ' || return 1
}
stop_probe() {
  echo quit > "$run/command.txt"
  wait_for "$run/done.txt" done || fail "the probe did not end"
}

run_mode() { # mode label
  local mode=$1 label=$2
  start_probe 800 600 "$mode" || return
  check "$label: mode $mode set" [ "$(status_field result) $(status_field mode)" = "0 $mode" ]
  check "$label: devices created" bash -c "! grep -q '^no ' '$run/events.txt' 2>/dev/null"
  echo "$label: $(head -n 1 "$run/status.txt")"
  move_to $(screen_of $(centre_of 0))

  mark_events; key Return
  expect_new "$label: Return reaches DirectInput as keyboard bit 8" '^key 8$'
  mark_events; key Escape
  expect_new "$label: Escape reaches DirectInput as keyboard bit 10" '^key 10$'

  for b in 1 2 3; do
    mark_events
    click_at $(screen_of $(centre_of "$b"))
    expect_new "$label: a click at button $b's centre hits it" "^click $b "
  done
  mark_events
  click_at $(screen_of 4 4)
  expect_new "$label: a click in empty space is a click of none" '^click -1 '

  # Pressed over button 0, released over button 3: no click.
  mark_events
  press_at $(screen_of $(centre_of 0))
  release_at $(screen_of $(centre_of 3))
  expect_none "$label: press over 0 and release over 3 is no click" '^click '

  # The left edge of button 0, through the offset and scale: its first logical column hits,
  # the one before it does not.
  read -r bx by bw bh <<<"$(status_field button0 4)"
  read -r ox oy <<<"$(status_field origin 2)"
  read -r fx fy <<<"$(status_field offset 2)"
  read -r sx sy <<<"$(status_field scale 2)"
  inside=$(awk -v o="$ox" -v f="$fx" -v s="$sx" -v x="$bx" 'BEGIN { v = x * s; c = int(v); if (c < v) c++; print o + f + c }')
  outside=$(awk -v o="$ox" -v f="$fx" -v s="$sx" -v x="$bx" 'BEGIN { v = x * s; c = int(v); if (c < v) c++; print o + f + c - 1 }')
  y=$(awk -v o="$oy" -v f="$fy" -v s="$sy" -v y="$((by + bh / 2))" 'BEGIN { print o + f + int(y * s) }')
  mark_events
  click_at "$inside" "$y"
  expect_new "$label: the first column of button 0 (screen x $inside) hits it" '^click 0 '
  mark_events
  click_at "$outside" "$y"
  expect_new "$label: the column before it (screen x $outside) hits nothing" '^click -1 '
  stop_probe
}

run_mode 0 "window"
run_mode 2 "borderless"

if [ "$fails" -ne 0 ]; then
  echo "input: $fails failure(s)"
  exit 1
fi
echo "input: all passed"
