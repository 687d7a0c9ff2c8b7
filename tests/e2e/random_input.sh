#!/usr/bin/env bash
# Random input over the whole demo in the real engine.exe under Wine: a seeded list of key
# presses, clicks, wheel turns and drags (tests/e2e/random_plan.py; clicks favour the screens'
# buttons, so the run leaves the title for the story, the menus, the save screen, the options
# and the galleries). Throughout, the program must keep running and answer a harmless message
# within a timeout, and no box but the quit question (answered No) and no crash dialog may
# appear; at the end the close asks the quit question, Yes ends the program with 0, and its
# output shows no crash. The seed is printed; ENGINE_RANDOM_SEED replays one, and
# ENGINE_RANDOM_STEPS sets the number of actions (default 320, about two and a half minutes).
# The inputs do not depend on timing; which screens a run reaches may.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/chaos.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
src="${ENGINE_SOURCE_DIR:?}"
for f in "$bin/engine.exe" "$bin/boxtext.exe" "$bin/closewin.exe" "$bin/procwatch.exe" "$tools/cfgwrite" \
         "$tools/demopics" "$demo/script.dat" "$demo/graphic.dat" "$demo/font.dat" "$demo/sound.dat"; do
  [ -f "$f" ] || { echo "random_input: $f is missing"; exit 1; }
done
seed=${ENGINE_RANDOM_SEED:-$(( $(date +%s%N) / 1000 % 1000000000 ))}
steps=${ENGINE_RANDOM_STEPS:-320}
echo "random_input: seed $seed, $steps actions (replay with ENGINE_RANDOM_SEED=$seed)"
folder="E2ERandom$$"
title="E2E Random"
chaos_name="$title (64-bit)"
keep="$ENGINE_WIN_BUILD/e2e-random_input"
cleanup_extra() { chaos_keys_up; rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"; }

# The whole demo, with its sounds and the quit question, under a title and save folder of this
# run's own.
game="$work/game"
chaos_game "$game" "$ENGINE_HOST_BUILD" "$src" "$title" "$folder" || { echo "random_input: laying out the game failed"; exit 1; }
python3 "$(dirname "${BASH_SOURCE[0]}")/random_plan.py" "$seed" "$steps" "$work/config.txt" >"$work/plan.txt" ||
  { echo "random_input: random_plan.py failed"; exit 1; }
# The title as the opening leaves it, to name it in the log of screens.
"$tools/demopics" title "$game/base" 800 600 0x1FC -1 "$work/title.bmp" 2>/dev/null &&
  chaos_known_screen "$work/title.bmp" title
chaos_log="$work/screens.log"

wine_run "$game/engine.exe" >"$work/engine.log" 2>&1 &
main=$!
pids+=("$main")
if win=$(wait_window "^$title \\(64-bit\\)\$" 30); then
  chaos_start
  started=$(date +%s)
  if chaos_run "$work/plan.txt"; then
    pass "$chaos_steps random actions: the game kept running and answered $chaos_pings times (slowest $chaos_slowest_ms ms), quit question answered No $chaos_boxes times"
    chaos_quit && pass "the close asked the quit question and Yes ended the game with 0"
  fi
  chaos_log_clean "$work/engine.log" && pass "the program's output shows no crash"
  echo "random_input: $(( $(date +%s) - started )) s; screens told apart:$chaos_screens_seen"
  sed 's/^/  /' "$chaos_log"
else
  fail "the game window did not appear"
fi
fails=$((fails + chaos_problems))
# The screens told apart stay in the build for a look; on a failure the plan, the program's
# output and the whole display too.
rm -rf "$keep"; mkdir -p "$keep"
cp -r "$work/screens" "$keep/" 2>/dev/null
[ -f "$work/screens.log" ] && cp "$work/screens.log" "$keep/"
if [ "$fails" -ne 0 ]; then
  echo "random_input: seed $seed failed; replay with ENGINE_RANDOM_SEED=$seed"
  cp "$work/plan.txt" "$work/engine.log" "$keep/" 2>/dev/null
  import -window root "$keep/desktop.png" 2>/dev/null
fi
[ "$fails" -eq 0 ] && echo "random_input: all passed"
exit $fails
