# Shared prologue of the end-to-end tests that run the real programs under Wine: the Wine
# session's display, the build's prefix and programs, a scratch folder removed at the end,
# the programs started in the background ended at the end, and small helpers.
# A test sets `cleanup_extra` (a function) for its own cleaning. A test whose files stay for a
# look after the run sets `e2e_work` to its own folder before sourcing this: that folder is the
# scratch folder, made here and left in place.
: "${ENGINE_WIN_BUILD:?}" "${ENGINE_HOST_BUILD:?}" "${ENGINE_WINE:?}"
if [ -z "${DISPLAY:-}" ] && [ -f "$ENGINE_WIN_BUILD/wine-session.env" ]; then
  . "$ENGINE_WIN_BUILD/wine-session.env"
fi
prefix="$ENGINE_WIN_BUILD/wineprefix"
bin="$ENGINE_WIN_BUILD/bin"
# The Wine server program, for a test that starts or ends a prefix's server itself.
server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x /usr/lib/wine/wineserver64 ] && server=/usr/lib/wine/wineserver64
if [ -n "${e2e_work:-}" ]; then
  work=$e2e_work
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
fails=0
pids=()
cleanup_extra() { :; }
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${e2e_work:-}" ] || rm -rf "$work"
  cleanup_extra
}
trap cleanup EXIT

wine_run() { "$ENGINE_WINE" --prefix "$prefix" "$@"; }
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
pass() { echo "ok: $*"; }
# Passes the check named $1 when the command after it succeeds, else fails it.
check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
# A host path as Windows programs see it through Wine's drive Z:.
winpath() { echo "Z:${1//\//\\}"; }

# Visible windows whose title matches the regular expression, one id a line.
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
# Waits up to $2 seconds for a visible window matching $1; prints its id.
wait_window() {
  local i w
  for i in $(seq 1 $(($2 * 10))); do
    w=$(windows "$1" | head -n 1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1
  done
  return 1
}
# Waits up to $2 seconds for process $1 (a child of this shell) to end; its exit code goes to
# $code ("running" when it did not end).
wait_exit() {
  local i
  code=running
  for i in $(seq 1 $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then wait "$1"; code=$?; return 0; fi
    sleep 0.1
  done
  return 1
}
# Waits up to $3 seconds for a visible window matching $1 other than window $2; prints its id.
other_window() {
  local i x
  for i in $(seq 1 $(($3 * 10))); do
    for x in $(windows "$1"); do
      [ "$x" != "$2" ] && { echo "$x"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
press() { # window key
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --window "$1" "$2"
}
# Waits up to $3 seconds until a screenshot of window $1 equals the picture $2 pixel for pixel;
# the screenshot stays in $work/shot.png and the last count of differing pixels in $diff.
wait_same() {
  local i
  diff=none
  for i in $(seq 1 $(($3 * 2))); do
    sleep 0.5
    import -window "$1" "$work/shot.png" 2>/dev/null || continue
    diff=$(compare -metric AE "$2" "$work/shot.png" null: 2>&1)
    [ "$diff" = "0" ] && return 0
  done
  return 1
}
# Waits up to $3 seconds for the file $2 in the storage folder of the game whose folder under
# "My Games" is $1, in the prefix's Documents; prints its path.
wait_save() {
  local i f
  for i in $(seq 1 $(($3 * 4))); do
    f=$(ls -d "$prefix"/drive_c/users/*/Documents/"My Games/$1/savedata/$2" 2>/dev/null | head -n 1)
    [ -n "$f" ] && { echo "$f"; return 0; }
    sleep 0.25
  done
  return 1
}

# Helpers over the game window $win; shots are $work/<name>.png.
shot() { import -window "$win" "$work/$1.png" 2>/dev/null; }
# The colour of pixel ($2, $3) of shot $1 as "r g b".
pixel() {
  convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" \
    info: 2>/dev/null
}
# A press and a release at client point ($1, $2), far enough apart for the 16 ms input polls
# to see both.
click() {
  xdotool mousemove --window "$win" "$1" "$2"; sleep 0.15
  xdotool mousedown 1; sleep 0.15
  xdotool mouseup 1; sleep 0.2
}
key() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; sleep 0.15; }
# Waits up to $4 seconds until the pixel ($1, $2) of the window has the colour $3 ("r g b"); the
# last shot is px.
wait_pixel() {
  local i
  for i in $(seq 1 $(($4 * 4))); do
    sleep 0.25
    shot px && [ "$(pixel px "$1" "$2")" = "$3" ] && return 0
  done
  return 1
}
# Waits until three shots 0.7 seconds apart (longer than the pause after a full stop) agree by
# the function $3 (given two shot names), trying $2 times; the last shot is $1.
settle() {
  local i same=0
  shot "$1.prev"
  for i in $(seq 1 "$2"); do
    sleep 0.7
    shot "$1"
    if "$3" "$1" "$1.prev"; then
      same=$((same + 1))
      [ "$same" -ge 2 ] && return 0
    else
      same=0
    fi
    cp "$work/$1.png" "$work/$1.prev.png"
  done
  return 1
}
# Waits for the quit question over the game window $win of the game titled $1 ("$1 (64-bit)")
# and answers Yes.
answer_quit() {
  local i box="" text=""
  box=$(other_window "^$1 \\(64-bit\\)\$" "$win" 10) || { fail "the quit question did not appear"; return 1; }
  for i in $(seq 1 20); do
    text=$(wine_run "$bin/boxtext.exe" "$1 (64-bit)" | iconv -f CP932 -t UTF-8)
    case "$text" in *"ゲームを終了します。"*) break ;; esac
    sleep 0.1
  done
  case "$text" in *"ゲームを終了します。"*) pass "the quit question is asked" ;; *) fail "quit question text: $text" ;; esac
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key --window "$box" y
}
# Starts $game/engine.exe in the background (output to $work/engine.log) as $main and waits up to
# $3 seconds (default 30) for its window titled "$1 (64-bit)", whose id goes to $win; $2 labels
# the failure.
run_game() {
  wine_run "$game/engine.exe" >>"$work/engine.log" 2>&1 &
  main=$!
  pids+=("$main")
  win=$(wait_window "^$1 \\(64-bit\\)\$" "${3:-30}") || { fail "$2: the game window did not appear"; return 1; }
}
