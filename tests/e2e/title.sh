#!/usr/bin/env bash
# The real engine.exe under Wine with the demo's pictures, its configuration and its title
# scripts: after the opening entries the title appears, equal pixel for pixel to the title as
# demopics draws it natively; hovering the load entry cross-fades it to its hovered picture;
# clicking quit asks the quit question, and Yes ends the program with 0. In a second run, new
# game leaves the title for the game, which shows the game proper's first picture.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
src="${ENGINE_SOURCE_DIR:?}"
for f in "$bin/engine.exe" "$bin/boxtext.exe" "$bin/closewin.exe" "$tools/demopics" "$tools/cfgwrite" \
         "$tools/sasm" "$demo/graphic.dat"; do
  [ -f "$f" ] || { echo "title: $f is missing"; exit 1; }
done
w=800 h=600
name="E2E Title (64-bit)"
title='^E2E Title \(64-bit\)$'

# The game folder: the demo's configuration under a name of its own, without sounds; the
# demo's pictures; a script archive whose opening entries 0 and 1 end at once, followed by the
# demo's entries 2 to 5 (2 unlocks the title's entries, 5 the game proper) and entries 6 and 7
# that end at once (7, the select screens the game proper calls, is not part of this test).
game="$work/game"
mkdir -p "$game/base" "$work/script"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$game/base/"
sed -e 's/^windowTitle = .*/windowTitle = E2E Title/' -e 's/^myGamesFolder = .*/myGamesFolder = E2ETitle/' \
    -e 's/^systemSound = .*/systemSound = -1 -1 -1 -1 -1/' -e 's/^@1240 i32 = .*/@1240 i32 = -1/' \
    "$src/demo/config/config.txt" > "$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "title: cfgwrite failed"; exit 1; }
printf '    ret\n' > "$work/script/00.s"
printf '    ret\n' > "$work/script/01.s"
"$tools/sasm" pack "$game/base/script.dat" "$work/script/00.s" "$work/script/01.s" \
  "$src"/demo/script/0[2-5]_*.s "$work/script/00.s" "$work/script/00.s" >/dev/null || { echo "title: sasm failed"; exit 1; }
# Native frames: entries 2 to 5 unlocked (mask 0x3C) with none or entry 3 (load) hovered; the
# background alone, which the game proper shows.
"$tools/demopics" title "$game/base" $w $h 0x3C -1 "$work/title.bmp" &&
  "$tools/demopics" title "$game/base" $w $h 0x3C 3 "$work/load.bmp" &&
  "$tools/demopics" title "$game/base" $w $h 0 -1 "$work/game.bmp" || { echo "title: demopics failed"; exit 1; }

box_text() { wine_run "$bin/boxtext.exe" "$1" | iconv -f CP932 -t UTF-8; }
# Polls screenshots of window $1 for up to $3 half seconds until one equals $2; the last
# difference (pixels) goes to $diff.
wait_frame() {
  local i
  diff=none
  for i in $(seq 1 "$3"); do
    sleep 0.5
    import -window "$1" "$work/shot.png" 2>/dev/null || continue
    diff=$(compare -metric AE "$2" "$work/shot.png" null: 2>&1)
    [ "$diff" = 0 ] && return 0
  done
  mkdir -p "$ENGINE_WIN_BUILD/e2e-title" && cp "$2" "$work/shot.png" "$ENGINE_WIN_BUILD/e2e-title/" 2>/dev/null
  return 1
}
# Moves the pointer to logical point (x, y) of window $1 (the client area is 1:1).
point() {
  local ox oy
  ox=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *//p')
  oy=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left Y: *//p')
  xdotool mousemove $((ox + $2)) $((oy + $3)); sleep 0.2
}
click() { point "$@"; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.2; }
# Waits for the quit question over window $1 and answers Yes.
answer_quit() {
  local i x box=""
  for i in $(seq 1 100); do
    for x in $(windows "$title"); do [ "$x" != "$1" ] && box=$x; done
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { fail "the quit question did not appear"; return 1; }
  # The box may be mapped before its text is in place: read it until it is there.
  local text=""
  for i in $(seq 1 20); do
    text=$(box_text "$name")
    case "$text" in *"ゲームを終了します。"*"よろしいですか？"*) break ;; esac
    sleep 0.1
  done
  case "$text" in
    *"ゲームを終了します。"*"よろしいですか？"*) pass "the quit question is asked" ;;
    *) fail "quit question text: $text" ;;
  esac
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key --window "$box" y
}

# Run 1: the title, a hover, quit.
wine_run "$game/engine.exe" >"$work/engine1.log" 2>&1 &
main=$!; pids+=("$main")
if win=$(wait_window "$title" 20); then
  point "$win" 5 5
  wait_frame "$win" "$work/title.bmp" 30 && pass "the title equals the native composition" ||
    fail "the title differs from the native composition: $diff pixels"
  point "$win" 400 384
  wait_frame "$win" "$work/load.bmp" 10 && pass "the hovered load entry has cross-faded to its hovered look" ||
    fail "the hovered title differs from the native composition: $diff pixels"
  click "$win" 400 504
  answer_quit "$win" && wait_exit "$main" 20
  [ "$code" = 0 ] && pass "quit from the title ends with 0" || fail "quit from the title: exit code '$code'"
else
  fail "the game window did not appear"
fi

# Run 2: new game.
wine_run "$game/engine.exe" >"$work/engine2.log" 2>&1 &
main=$!; pids+=("$main")
if win=$(wait_window "$title" 20); then
  point "$win" 5 5
  wait_frame "$win" "$work/title.bmp" 30 || fail "the title did not appear again: $diff pixels"
  click "$win" 400 324
  wait_frame "$win" "$work/game.bmp" 20 && pass "new game starts the game proper" ||
    fail "after new game the screen differs from the game's picture: $diff pixels"
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$name" || fail "closewin found no window"
  answer_quit "$win" && wait_exit "$main" 20
  [ "$code" = 0 ] && pass "the game ended with 0 after the close" || fail "the game did not end with 0 ($code)"
else
  fail "the game window did not appear in the second run"
fi
[ "$fails" -eq 0 ] && echo "title: all passed"
exit $fails
