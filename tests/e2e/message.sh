#!/usr/bin/env bash
# The real engine.exe under Wine with the whole demo, driven by xdotool: the opening's first page
# appears in the message window and is revealed glyph by glyph while the scene around the window
# stays pixel for pixel the native composition; a click completes a page that is being revealed
# and the next click advances it; F7 writes the quick-save file game_000.sav; the two-way choice
# is taken by keys in one run and by the mouse in another, and the two branches show different
# texts; in the second run the wheel up opens the message log with the earlier pages and Escape
# closes it again. Every page at rest equals, pixel for pixel, the frame that demopics composes
# natively by running the same script with the same engine code.
set -u
. "$(dirname "$0")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/demopics" "$tools/cfgwrite" "$demo/graphic.dat" \
         "$demo/script.dat" "$demo/font.dat" "$demo/sound.dat"; do
  [ -f "$f" ] || { echo "message: $f is missing"; exit 1; }
done
folder="E2EMessage$$"
title="E2E Message"
cleanup_extra() { rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"; }

# The demo's content and configuration, without the quit question and under a title and save
# folder of this test's own.
w=800 h=600
game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$demo/script.dat" "$demo/font.dat" "$demo/sound.dat" "$game/base/"
sed -e "s/^windowTitle = .*/windowTitle = $title/" -e "s/^myGamesFolder = .*/myGamesFolder = $folder/" \
    -e 's/^confirmQuit = .*/confirmQuit = 0/' "$ENGINE_SOURCE_DIR/demo/config/config.txt" >"$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "message: cfgwrite failed"; exit 1; }
"$tools/demopics" compose "$game/base" $w $h 60 "$work/scene.bmp" || { echo "message: compose failed"; exit 1; }
convert "$work/scene.bmp" -crop 800x430+0+0 +repage "$work/scene_top.png"
# The native frames of the pages at rest: the first page, the second page's first stop, and the
# two branches after the choice.
story() { # name steps...
  local name=$1
  shift
  "$tools/demopics" story "$game/base" "$work/$name.bmp" "$@" || { echo "message: story $name failed"; exit 1; }
}
story native_page1
story native_page2 c
story native_right c c c 1
story native_left c c c 0
# 0 when shot $1 equals the native frame $2.
exact() { [ "$(compare -metric AE "$work/$2.bmp" "$work/$1.png" null: 2>&1)" = 0 ]; }

# Pixels of shot $1 that differ from the scene inside the message window's text area.
text_pixels() {
  convert "$work/scene.bmp" -crop 720x130+40+446 +repage "$work/a.png"
  convert "$work/$1.png" -crop 720x130+40+446 +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/ .*//'
}
# 0 when shot $1 equals the native scene above the message window.
scene_kept() {
  convert "$work/$1.png" -crop 800x430+0+0 +repage "$work/top.png"
  [ "$(compare -metric AE "$work/scene_top.png" "$work/top.png" null: 2>&1)" = 0 ]
}
same_text() { # 0 when shots $1 and $2 show the same message window
  convert "$work/$1.png" -crop 760x150+20+434 +repage "$work/c.png"
  convert "$work/$2.png" -crop 760x150+20+434 +repage "$work/d.png"
  [ "$(compare -metric AE "$work/c.png" "$work/d.png" null: 2>&1)" = 0 ]
}
# The log panel's marks in shot $1: the colours of its frame's top and left edges at (30, 24)
# and (24, 30), and whether the scene above the panel at (30, 10) is dimmed to at most half.
log_frame() {
  local a b c
  a=$(pixel "$1" 30 24); b=$(pixel "$1" 24 30); c=$(pixel "$1" 30 10)
  read -r r g bl <<<"$c"
  [ "${r:-255}" -le 128 ] && [ "${g:-255}" -le 128 ] && [ "${bl:-255}" -le 128 ] && c=panel
  echo "$a|$b|$c"
}
# The log's pages in shot $1: the rows below the panel's top whose separator span (x 30 to 93)
# is pure white, one under each listed page, and the pure white text pixels below the last of
# them (the dimmed scene has none): prints "separators pixels-after".
log_pages() {
  convert "$work/$1.png" -depth 8 "rgb:$work/page.rgb" 2>/dev/null || { echo "0 0"; return; }
  python3 - "$work/page.rgb" $w $h <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
W, H = int(sys.argv[2]), int(sys.argv[3])
if len(data) != W * H * 3:
    print(0, 0)
    sys.exit()
white = lambda x, y: data[(y * W + x) * 3:(y * W + x) * 3 + 3] == b'\xff\xff\xff'
seps = [y for y in range(50, H - 40) if all(white(x, y) for x in range(30, 94))]
after = sum(1 for y in range((seps[-1] + 2) if seps else 50, H - 40) for x in range(82, W - 40) if white(x, y))
print(len(seps), after)
PY
}
exact_shot() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]; }
start() {
  wine_run "$game/engine.exe" >"$work/engine.log" 2>&1 &
  main=$!
  pids+=("$main")
  win=$(wait_window "^$title \\(64-bit\\)\$" 20) || { fail "the game window did not appear"; return 1; }
  xdotool mousemove --window "$win" 400 300
}
stop() {
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$title (64-bit)" || fail "closewin found no window"
  wait_exit "$main" 20
  [ "$code" = 0 ] && pass "the game ended with 0 after the close" || fail "the game did not end with 0 ($code)"
}

# --- run 1: the first page, a click during a reveal, F7, the choice by keys ---
if start; then
  # Once the scene has faded in, the first page appears and grows glyph by glyph: the text's
  # pixels rise over the frames.
  counts=()
  for _ in $(seq 1 120); do
    shot reveal
    if scene_kept reveal; then
      n=$(text_pixels reveal)
      [ -n "$n" ] && [ "$n" -gt 0 ] && counts+=("$n")
      [ "${#counts[@]}" -ge 6 ] && break
    fi
    sleep 0.05
  done
  rising=0
  for ((i = 1; i < ${#counts[@]}; i++)); do [ "${counts[i]}" -gt "${counts[i - 1]}" ] && rising=$((rising + 1)); done
  [ "${#counts[@]}" -gt 0 ] && pass "the first page's text appears" || fail "no text appeared"
  [ "$rising" -ge 2 ] && pass "the text is revealed step by step (${counts[*]})" || fail "no gradual reveal (${counts[*]})"
  settle page1 20 same_text || fail "the first page did not come to rest"
  scene_kept page1 && pass "outside the message window the screen is the native scene" \
    || fail "the scene around the window differs from the native composition"
  exact page1 native_page1 && pass "the first page at rest equals the native frame" \
    || fail "the first page differs from the native frame"
  full=$(text_pixels page1)
  [ "$full" -gt "${counts[0]}" ] && pass "the page is shown whole at its stop" || fail "page at rest: $full pixels"

  # F7 at a stop writes the quick-save file.
  key F7
  sav=""
  for _ in $(seq 1 30); do
    sav=$(ls "$prefix"/drive_c/users/*/Documents/"My Games/$folder/savedata/game_000.sav" 2>/dev/null | head -n 1)
    [ -n "$sav" ] && break
    sleep 0.2
  done
  [ -n "$sav" ] && pass "F7 wrote game_000.sav" || fail "no game_000.sav after F7"

  # A click advances to the next page; a second click completes its reveal at once.
  click 400 300
  sleep 0.1
  click 400 300
  sleep 0.3
  shot page2a
  sleep 0.6
  shot page2b
  same_text page1 page2a && fail "the click did not advance the page" || pass "a click advanced to the next page"
  same_text page2a page2b && pass "a click completed the reveal at once" || fail "the page went on revealing after the click"
  exact page2b native_page2 && pass "the completed page equals the native frame" \
    || fail "the completed page differs from the native frame"
  click 400 300          # the page's second stop
  settle page2c 20 same_text
  click 400 300          # the choice
  settle choice 20 same_text || fail "the choice did not come to rest"
  same_text page2c choice && fail "no choice page" || pass "the choice is shown"
  # Up focuses the last item ("right"), Return takes it.
  key Up
  sleep 0.3
  key Return
  settle right 20 same_text || fail "the branch text did not come to rest"
  same_text choice right && fail "the keys did not take the choice" || pass "the choice was taken by keys"
  exact right native_right && pass "the branch of the second item equals the native frame" \
    || fail "the branch of the second item differs from the native frame"
  stop
fi

# --- run 2: the choice by the mouse ---
if start; then
  settle p1 40 same_text
  for _ in 1 2 3; do
    click 400 300
    sleep 0.2
    click 400 300
    sleep 0.5
  done
  settle choice2 20 same_text
  same_text choice choice2 && pass "the second run reaches the same choice" || fail "the second run's choice differs"
  click 110 534          # the first item, "left"
  xdotool mousemove --window "$win" 400 300
  settle left 20 same_text || fail "the branch text did not come to rest"
  same_text choice2 left && fail "the mouse did not take the choice" || pass "the choice was taken by the mouse"
  exact left native_left && pass "the branch of the first item equals the native frame" \
    || fail "the branch of the first item differs from the native frame"
  same_text right left && fail "both branches show the same text" || pass "the two branches show different texts"

  # The wheel up opens the message log over the game: the panel's white frame at (24, 24)
  # over the halved scene, and the earlier pages listed in the log's white text; Escape
  # closes it and the game's screen comes back unchanged.
  xdotool click --window "$win" 4
  logged=""
  for _ in $(seq 1 20); do
    sleep 0.3
    shot log
    [ "$(log_frame log)" = "255 255 255|255 255 255|panel" ] && { logged=1; break; }
  done
  [ -n "$logged" ] && pass "the wheel up opened the message log" || fail "no message log after the wheel up ($(log_frame log))"
  if [ -n "$logged" ]; then
    sleep 0.5   # the slide has ended
    shot log
    read -r pages after <<<"$(log_pages log)"
    [ "$pages" = 3 ] && [ "$after" = 0 ] && pass "the log lists the three earlier pages, not the one on screen" \
      || fail "the log shows $pages pages and $after text pixels after them"
  fi
  key Escape
  closed=""
  for _ in $(seq 1 20); do
    sleep 0.3
    shot closed
    exact_shot closed left && { closed=1; break; }
  done
  [ -n "$closed" ] && pass "Escape closed the log, the game's screen is back" || fail "the screen after Escape is not the game's"
  stop
fi

if [ "$fails" -ne 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-message" && cp "$work"/*.png "$work/engine.log" "$ENGINE_WIN_BUILD/e2e-message/" 2>/dev/null
fi
[ "$fails" -eq 0 ] && echo "message: all passed"
exit $fails
