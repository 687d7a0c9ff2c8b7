#!/usr/bin/env bash
# A Wine session for a build folder: the prefix, a persistent wineserver, an X display
# (Xvfb when none is set) and an audio output of its own (a PulseAudio null sink named "cap",
# whose monitor "cap.monitor" a test can record).
#   session.sh start BUILD_DIR   start it all and write BUILD_DIR/wine-session.env
#   session.sh stop BUILD_DIR    end what start started
#   session.sh prefix PREFIX     create a prefix when missing
set -u
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: session.sh start|stop BUILD_DIR | prefix PREFIX" >&2; exit 2; }

wine=$(command -v wine64 || command -v wine)
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x /usr/lib/wine/wineserver64 ] && server=/usr/lib/wine/wineserver64

make_prefix() {
  local p=$1
  [ -f "$p/system.reg" ] && return 0
  mkdir -p "$p"
  (
    export WINEPREFIX="$p" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8
    # No display is needed to create the prefix.
    unset DISPLAY
    "$wine" wineboot -i
    "$server" -w
  ) </dev/null >/dev/null 2>&1
  [ -f "$p/system.reg" ]
}

case "$cmd" in
prefix)
  make_prefix "$dir"
  ;;
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  prefix="$dir/wineprefix"
  envf="$dir/wine-session.env"
  make_prefix "$prefix" || { echo "session: could not create the Wine prefix" >&2; exit 1; }
  : > "$envf"
  if [ -z "${DISPLAY:-}" ]; then
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    echo $! > "$dir/xvfb.pid"
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    echo "export DISPLAY=:$n" >> "$envf"
    export DISPLAY=":$n"
  else
    echo "export DISPLAY=$DISPLAY" >> "$envf"
  fi
  # Audio: a null sink whose monitor can be recorded.
  if command -v pulseaudio >/dev/null 2>&1; then
    rt="$dir/pulse-runtime"
    mkdir -p "$rt"; chmod 700 "$rt"
    (
      export XDG_RUNTIME_DIR="$rt" HOME="$rt"
      pulseaudio -k >/dev/null 2>&1
      LC_ALL=C pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --use-pid-file=yes \
        --load=module-native-protocol-unix --load="module-null-sink sink_name=cap" \
        --load=module-always-sink >"$dir/pulse.log" 2>&1
      for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
      pactl set-default-sink cap >/dev/null 2>&1
    )
    echo "export XDG_RUNTIME_DIR=$rt" >> "$envf"
    echo "export PULSE_SERVER=unix:$rt/pulse/native" >> "$envf"
  fi
  # The persistent server and Wine's own services start here, detached from any caller's
  # output, so a test runner that waits for its pipes to close does not wait for them.
  (
    export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8
    . "$envf"
    "$server" -p
    "$wine" cmd /c exit
  ) </dev/null >/dev/null 2>&1
  echo "export ENGINE_WINEPREFIX=$prefix" >> "$envf"
  ;;
stop)
  dir=$(cd "$dir" 2>/dev/null && pwd) || exit 0
  ( export WINEPREFIX="$dir/wineprefix"; "$server" -k >/dev/null 2>&1 )
  if [ -d "$dir/pulse-runtime" ]; then
    ( export XDG_RUNTIME_DIR="$dir/pulse-runtime" HOME="$dir/pulse-runtime"; pulseaudio -k >/dev/null 2>&1 )
  fi
  if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" >/dev/null 2>&1
    rm -f "$dir/xvfb.pid"
  fi
  rm -f "$dir/wine-session.env"
  ;;
*)
  echo "usage: session.sh start|stop BUILD_DIR | prefix PREFIX" >&2; exit 2 ;;
esac
