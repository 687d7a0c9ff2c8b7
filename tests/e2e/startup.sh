#!/usr/bin/env bash
# The real engine.exe under Wine with a configuration made by the native tools: its window and
# client size, "/i", the second instance, a missing configuration, and the quit confirmation.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"

box_text() { wine_run "$bin/boxtext.exe" "$1" | iconv -f CP932 -t UTF-8; }

# A game folder: engine.exe and base\config.dat, 640 x 480, with the quit question.
game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cat > "$work/config.txt" <<'CFG'
[system]
windowTitle = E2E Startup
myGamesFolder = E2EStartup
frameSleepMs = 10
workMemoryMB = 4
confirmQuit = 1
screenWidth = 640
screenHeight = 480
soundEngineKind = 1
systemSound = -1 -1 -1 -1 -1
systemFontSource = -1 -1 -1
CFG
"$ENGINE_HOST_BUILD/bin/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "cfgwrite failed"; exit 1; }
# The boot ends the program without a box when it finds no script archive.
cp "$ENGINE_HOST_BUILD/demo/base/script.dat" "$game/base/" || { echo "no demo script archive"; exit 1; }
title='E2E Startup \(64-bit\)'

# 1. "/i" shows its box first; start-up goes on after it.
wine_run "$game/engine.exe" /i >/dev/null 2>&1 &
main=$!; pids+=("$main")
if box=$(wait_window '^program information$' 20); then
  text=$(box_text "program information")
  case "$text" in
    *"model : QEV_ADV_TWL"*"software version : V2.27.11"*) pass "/i box text" ;;
    *) fail "/i box text: $text" ;;
  esac
  [ -z "$(windows "$title")" ] || fail "the window opened before the /i box was answered"
  press "$box" Return
else
  fail "/i box did not appear"
fi

# 2. The window: configured title, client area of exactly the logical size.
if w=$(wait_window "$title" 20); then
  geom=$(xwininfo -id "$w")
  width=$(echo "$geom" | sed -n 's/^ *Width: //p')
  height=$(echo "$geom" | sed -n 's/^ *Height: //p')
  [ "$width" = 640 ] && [ "$height" = 480 ] && pass "window 640x480" || fail "window is ${width}x${height}"
  name=$(xdotool getwindowname "$w")
  [ "$name" = "E2E Startup (64-bit)" ] && pass "title" || fail "title '$name'"
else
  fail "window did not appear"
fi

# 3. A second instance shows the mutex box and ends; the first one stays.
wine_run "$game/engine.exe" >/dev/null 2>&1 &
second=$!; pids+=("$second")
if box=$(wait_window '^Corvasse$' 20); then
  text=$(box_text "Corvasse")
  case "$text" in *"多重起動はできません。"*) pass "second instance box" ;; *) fail "second instance box text: $text" ;; esac
  press "$box" Return
  wait_exit "$second" 20 && [ "$code" = 0 ] && pass "second instance ended" || fail "second instance did not end with 0 ($code)"
else
  fail "second instance box did not appear"
fi
[ "$(windows "$title" | wc -l)" = 1 ] || fail "not exactly one game window"

# 4. Closing asks first; No keeps the window, Yes ends with exit code 0.
wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E Startup (64-bit)" || fail "closewin found no window"
if box=$(other_window "$title" "$w" 10); then
  text=$(box_text "E2E Startup (64-bit)")
  case "$text" in *"ゲームを終了します。"*"よろしいですか？"*) pass "quit question" ;; *) fail "quit question text: $text" ;; esac
  press "$box" n
  gone=0
  for i in $(seq 1 50); do
    [ -z "$(for x in $(windows "$title"); do [ "$x" != "$w" ] && echo "$x"; done)" ] && { gone=1; break; }
    sleep 0.1
  done
  [ "$gone" = 1 ] || fail "the question stayed after No"
  kill -0 "$main" 2>/dev/null && [ -n "$(windows "$title")" ] && pass "No keeps the window" || fail "No ended the program"
else
  fail "quit question did not appear"
fi
wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E Startup (64-bit)" || fail "closewin found no window"
if box=$(other_window "$title" "$w" 10); then
  press "$box" y
  wait_exit "$main" 20 && [ "$code" = 0 ] && pass "Yes ends with 0" || fail "Yes: exit code '$code'"
else
  fail "second quit question did not appear"
fi

# 5. Without config.dat the start-up shows its box and ends.
rm "$game/base/config.dat"
wine_run "$game/engine.exe" >/dev/null 2>&1 &
broken=$!; pids+=("$broken")
if box=$(wait_window '^Corvasse$' 20); then
  text=$(box_text "Corvasse")
  case "$text" in *"システム設定ファイルのロードに失敗しました。"*) pass "missing configuration box" ;; *) fail "missing configuration text: $text" ;; esac
  press "$box" Return
  wait_exit "$broken" 20 && [ "$code" = 0 ] && pass "ended after the box" || fail "did not end ($code)"
else
  fail "missing configuration box did not appear"
fi

# 6. A logical screen larger than the desktop asks first; No ends with the box that says so.
sed -e 's/^screenWidth = .*/screenWidth = 4000/' "$work/config.txt" > "$work/big.txt"
"$ENGINE_HOST_BUILD/bin/cfgwrite" "$work/big.txt" "$game/base/config.dat" || fail "cfgwrite (big screen)"
wine_run "$game/engine.exe" >/dev/null 2>&1 &
big=$!; pids+=("$big")
if box=$(wait_window "$title" 20); then
  text=$(box_text "E2E Startup (64-bit)")
  case "$text" in *"必要な「画面の解像度」: 4000x480"*) pass "desktop question" ;; *) fail "desktop question text: $text" ;; esac
  press "$box" n
  if box=$(wait_window '^Corvasse$' 20); then
    text=$(box_text "Corvasse")
    case "$text" in *"必須環境を満たした環境にて、再度、実行してください。"*) pass "declined desktop box" ;; *) fail "declined desktop text: $text" ;; esac
    press "$box" Return
    wait_exit "$big" 20 && [ "$code" = 0 ] && pass "ended after declining" || fail "did not end ($code)"
  else
    fail "no box after declining the desktop question"
  fi
else
  fail "desktop question did not appear"
fi

[ "$fails" = 0 ] && echo "startup: all passed" || echo "startup: $fails failed"
[ "$fails" = 0 ]
