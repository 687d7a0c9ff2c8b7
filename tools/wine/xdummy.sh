#!/usr/bin/env bash
# An X server with the dummy video driver and several display modes (tools/wine/xorg-dummy.conf),
# for tests that change the display resolution.
#   xdummy.sh start DIR   start it; prints the display name (":N") and keeps its pid in DIR
#   xdummy.sh stop DIR    end the server that start started
set -u
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: xdummy.sh start|stop DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case "$cmd" in
start)
  mkdir -p "$dir"
  n=120
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xorg ":$n" -noreset -nolisten tcp -config "$here/xorg-dummy.conf" -logfile "$dir/xorg.log" \
    -novtswitch >"$dir/xorg.out" 2>&1 &
  echo $! > "$dir/xorg.pid"
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xrandr >/dev/null 2>&1 && break
    sleep 0.1
  done
  DISPLAY=":$n" xrandr >/dev/null 2>&1 || { echo "xdummy: the X server did not start (see $dir/xorg.log)" >&2; exit 1; }
  echo ":$n"
  ;;
stop)
  if [ -f "$dir/xorg.pid" ]; then
    pid=$(cat "$dir/xorg.pid")
    kill "$pid" >/dev/null 2>&1
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$dir/xorg.pid"
  fi
  ;;
*)
  echo "usage: xdummy.sh start|stop DIR" >&2; exit 2 ;;
esac
