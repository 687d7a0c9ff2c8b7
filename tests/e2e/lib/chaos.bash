# Random input over the running game, for the random-input run and the soak (tools/soak.sh).
# Sourced after engine_e2e.bash (or with its helpers: fail, windows, other_window, wine_run and
# the variables bin and work). The caller sets:
#   chaos_name   the game window's title ("E2E Random (64-bit)")
#   win, main    the game window's id and the process started in the background
# and then calls chaos_start once, chaos_run PLAN_FILE for each list of actions and chaos_quit
# at the end. Every check counts into chaos_problems and prints a line; the run stops at the
# first problem, leaving chaos_problem with its text.
chaos_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
chaos_problems=0
chaos_problem=""
chaos_steps=0
chaos_boxes=0
chaos_pings=0
chaos_slowest_ms=0
chaos_log=${chaos_log:-/dev/null}
# How long the window may take to answer a harmless message (ms); generous, as a loaded
# machine may stall a frame for a long time without anything being wrong.
chaos_answer_ms=${chaos_answer_ms:-15000}

# Lays out the whole demo in folder $1 (engine.exe from $bin, the content built into the
# native tree $2) with the demo's configuration from source tree $3, under the window title
# $4 and the save folder $5 of its own; the configuration's text stays in $work/config.txt.
chaos_game() {
  mkdir -p "$1/base"
  cp "$bin/engine.exe" "$1/" && cp -r "$2/demo/base/." "$1/base/" || return 1
  sed -e "s/^windowTitle = .*/windowTitle = $4/" -e "s/^myGamesFolder = .*/myGamesFolder = $5/" \
      "$3/demo/config/config.txt" >"$work/config.txt" &&
    "$2/bin/cfgwrite" "$work/config.txt" "$1/base/config.dat"
}

chaos_fault() {
  chaos_problems=$((chaos_problems + 1))
  chaos_problem="$*"
  echo "FAIL: $*"
}

# The windows that were visible before the game's own: other programs' windows, not news.
chaos_start() {
  chaos_known=" $(xdotool search --onlyvisible --name '.' 2>/dev/null | tr '\n' ' ') "
  mkdir -p "$work/screens"
  xdotool windowfocus --sync "$win" 2>/dev/null
}

chaos_box_text() { wine_run "$bin/boxtext.exe" "$chaos_name" 2>/dev/null | iconv -f CP932 -t UTF-8 2>/dev/null; }

# Looks at every visible window the run did not start with: the quit question over the game
# is answered No (the run decides itself when to quit); any other box, a crash dialog or an
# error box of the game, is a fault. Also checks that the game process still runs.
chaos_guard() {
  if ! kill -0 "$main" 2>/dev/null; then
    wait "$main" 2>/dev/null; local rc=$?
    chaos_fault "the game ended during the random input (exit code $rc) after $chaos_steps actions"
    return 1
  fi
  local x name text i
  for x in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$x" = "$win" ] && continue
    case "$chaos_known" in *" $x "*) continue ;; esac
    name=$(xdotool getwindowname "$x" 2>/dev/null)
    if [ "$name" = "$chaos_name" ]; then
      text=""
      for i in 1 2 3 4 5 6 7 8 9 10; do
        text=$(chaos_box_text)
        [ -n "$text" ] && break
        sleep 0.1
      done
      case "$text" in
        *"ゲームを終了します。"*)
          chaos_boxes=$((chaos_boxes + 1))
          echo "step $chaos_steps: the quit question, answered No" >>"$chaos_log"
          xdotool windowfocus --sync "$x" 2>/dev/null
          xdotool key --window "$x" n
          for i in $(seq 1 50); do
            xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$x" || break
            sleep 0.1
          done
          xdotool windowfocus --sync "$win" 2>/dev/null
          continue ;;
        "")
          # Not mapped with its text yet, or gone again: looked at on the next round.
          continue ;;
      esac
      chaos_fault "a box over the game after $chaos_steps actions: $(echo "$text" | tr '\n' ' ')"
      return 1
    fi
    [ -z "$name" ] && continue
    chaos_fault "an unexpected window after $chaos_steps actions: '$name' $(wine_run "$bin/boxtext.exe" "$name" 2>/dev/null | iconv -f CP932 -t UTF-8 2>/dev/null | tr '\n' ' ')"
    return 1
  done
  return 0
}

# The window answers a harmless message in time; the probe's line goes to $chaos_stat.
chaos_ping() {
  local t0 t1 rc
  t0=$(date +%s%N)
  wine_run "$bin/procwatch.exe" "$chaos_name" "$chaos_answer_ms" >"$work/procwatch.txt" 2>/dev/null
  rc=$?
  chaos_stat=$(tr -d '\r' <"$work/procwatch.txt")
  t1=$(date +%s%N)
  local ms=$(( (t1 - t0) / 1000000 ))
  [ "$ms" -gt "$chaos_slowest_ms" ] && chaos_slowest_ms=$ms
  chaos_pings=$((chaos_pings + 1))
  case $rc in
    0|4) return 0 ;;
    1) kill -0 "$main" 2>/dev/null || return 0   # ended: chaos_guard tells
       chaos_fault "the game window is gone after $chaos_steps actions"; return 1 ;;
    3) chaos_fault "the game window did not answer within $chaos_answer_ms ms after $chaos_steps actions"; return 1 ;;
    *) chaos_fault "procwatch failed ($rc) after $chaos_steps actions"; return 1 ;;
  esac
}

# Texts that a crash or a failed check leaves in the program's output.
chaos_log_clean() { # log file
  if grep -a -n -i -E 'unhandled exception|backtrace|page fault|assertion|abort|terminate called|stack overflow' "$1" >"$work/crash-lines.txt" 2>/dev/null; then
    chaos_fault "the program's output shows a crash: $(head -n 3 "$work/crash-lines.txt" | tr '\n' ' ')"
    return 1
  fi
  return 0
}

# Notes the screen on show when it stands (nearly) still, telling the screens apart by
# thumbnails.
chaos_screens_seen=""
chaos_screen() {
  import -window "$win" "$work/scr-a.png" 2>/dev/null || return 0
  sleep 0.3
  import -window "$win" "$work/scr-b.png" 2>/dev/null || return 0
  convert "$work/scr-a.png" -resize '32x24!' -colorspace Gray -depth 8 "gray:$work/scr-a.raw" 2>/dev/null &&
    convert "$work/scr-b.png" -resize '32x24!' -colorspace Gray -depth 8 "gray:$work/scr.raw" 2>/dev/null || return 0
  local what kind
  what=$(python3 "$chaos_here/../screen_kinds.py" "$work/screens" "$work/scr.raw" "$work/scr-a.raw")
  kind=${what#* }
  case "$what" in
    new\ *) cp "$work/scr-b.png" "$work/screens/$kind.png" ;;
    seen\ *) ;;
    *) return 0 ;;
  esac
  case " $chaos_screens_seen " in
    *" $kind "*) ;;
    *) chaos_screens_seen="$chaos_screens_seen $kind"
       echo "step $chaos_steps: screen $kind" >>"$chaos_log" ;;
  esac
}
# A known screen to name in the log: picture $1 (any format ImageMagick reads) as $2.
chaos_known_screen() {
  mkdir -p "$work/screens"
  convert "$1" -resize '32x24!' -colorspace Gray -depth 8 "gray:$work/screens/$2.raw" 2>/dev/null
}

chaos_keys_up() {
  local k
  for k in Control_L Shift_L Shift_R; do xdotool keyup "$k" 2>/dev/null; done
  xdotool mouseup 1 2>/dev/null; xdotool mouseup 3 2>/dev/null
}

chaos_at() { xdotool mousemove --window "$win" "$1" "$2" 2>/dev/null; }
chaos_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# Carries out one action of a plan (see random_plan.py).
chaos_do() {
  local a=($1)
  case "${a[0]}" in
    key)
      xdotool keydown "${a[1]}"; chaos_ms "${a[2]}"; xdotool keyup "${a[1]}"; sleep 0.1 ;;
    click)
      chaos_at "${a[1]}" "${a[2]}"; sleep 0.05
      xdotool mousedown "${a[3]}"; sleep 0.1; xdotool mouseup "${a[3]}"; sleep 0.15 ;;
    wheel)
      chaos_at "${a[3]}" "${a[4]}"; sleep 0.05
      local b=4; [ "${a[1]}" = down ] && b=5
      xdotool click --repeat "${a[2]}" --delay 80 "$b"; sleep 0.1 ;;
    drag)
      local i n=${a[5]}
      chaos_at "${a[1]}" "${a[2]}"; sleep 0.05
      xdotool mousedown 1; sleep 0.1
      for i in $(seq 1 "$n"); do
        chaos_at $(( a[1] + (a[3] - a[1]) * i / n )) $(( a[2] + (a[4] - a[2]) * i / n )); sleep 0.05
      done
      xdotool mouseup 1; sleep 0.15 ;;
    move)
      chaos_at "${a[1]}" "${a[2]}"; chaos_ms "${a[3]}" ;;
  esac
}

# Runs every action of plan file $1, guarding before each, asking the window every
# $chaos_ping_every actions and noting the screen every $chaos_screen_every actions.
# A caller may set chaos_deadline (seconds since 1970) to stop a plan part-way, and define
# chaos_hook, which runs after every action.
chaos_ping_every=${chaos_ping_every:-10}
chaos_screen_every=${chaos_screen_every:-8}
chaos_deadline=""
chaos_hook() { :; }
chaos_run() {
  local line
  while IFS= read -r line; do
    [ -n "$chaos_deadline" ] && [ "$(date +%s)" -ge "$chaos_deadline" ] && break
    chaos_guard || return 1
    chaos_do "$line"
    chaos_steps=$((chaos_steps + 1))
    if [ $((chaos_steps % chaos_ping_every)) = 0 ]; then
      chaos_ping || return 1
      xdotool windowfocus "$win" 2>/dev/null
    fi
    [ $((chaos_steps % chaos_screen_every)) = 0 ] && chaos_screen
    chaos_hook || return 1
  done <"$1"
  chaos_keys_up
  chaos_guard || return 1
  chaos_ping
}

# Closes the game through the quit question: the close request, the question's text, Yes;
# the program must then end with 0. Sets $code.
chaos_quit() {
  local box text i
  code=running
  chaos_keys_up
  chaos_guard || return 1
  wine_run "$bin/closewin.exe" QEV_ADV_TWL "$chaos_name" || { chaos_fault "closewin found no window"; return 1; }
  box=$(other_window "^$(printf '%s' "$chaos_name" | sed 's/[][().*^$+?{}|\\]/\\&/g')\$" "$win" 30) ||
    { chaos_fault "the quit question did not appear at the end"; return 1; }
  for i in $(seq 1 30); do
    text=$(chaos_box_text)
    case "$text" in *"ゲームを終了します。"*"よろしいですか？"*) break ;; esac
    sleep 0.1
  done
  case "$text" in
    *"ゲームを終了します。"*"よろしいですか？"*) ;;
    *) chaos_fault "the box at the end is not the quit question: $text"; return 1 ;;
  esac
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key --window "$box" y
  wait_exit "$main" 60
  [ "$code" = 0 ] || { chaos_fault "the game did not end with 0 after the quit question ($code)"; return 1; }
  return 0
}
