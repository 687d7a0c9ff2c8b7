#!/usr/bin/env bash
# The soak run (not part of the test runs): the whole demo in engine.exe under Wine, played
# without a break by seeded random input (tests/e2e/random_plan.py, one list of actions a
# loop, the seed one higher each loop) for MINUTES minutes. Once a minute a Windows probe
# (procwatch.exe) reads the process's private bytes, working set, open handles and GDI and
# USER objects, and /proc gives the Wine process's anonymous resident memory and private data
# size (Wine reports no private bytes and no GDI or USER counts for another process: those
# columns stay 0 there, and the /proc columns stand for the private bytes). The samples go
# to OUT/soak.csv, the plot to OUT/soak.svg and OUT/soak.png (ImageMagick draws it from soak.mvg),
# and a summary of the growth after the first loop to OUT/summary.txt and standard output.
#   tools/soak.sh [MINUTES] [OUT]       defaults: 60 and docs/soak
# Needs build/native and build/win built (ENGINE_BUILD_DIR overrides build/); runs in a Wine
# session of its own (its own prefix, X display and audio sink under build/soak, or SOAK_DIR),
# so other test runs can go on meanwhile. SOAK_SEED sets the first loop's seed (default 1),
# SOAK_STEPS the actions of a loop (default 240).
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
minutes=${1:-60}
out=${2:-$root/docs/soak}
build=${ENGINE_BUILD_DIR:-$root/build}
seed0=${SOAK_SEED:-1}
steps=${SOAK_STEPS:-240}
case "$minutes" in ''|*[!0-9]*) echo "soak: MINUTES must be a whole number" >&2; exit 2 ;; esac
mkdir -p "$out"; out=$(cd "$out" && pwd)
for f in "$build/win/bin/engine.exe" "$build/win/bin/procwatch.exe" "$build/win/bin/boxtext.exe" \
         "$build/win/bin/closewin.exe" "$build/native/bin/cfgwrite" "$build/native/demo/base/script.dat"; do
  [ -f "$f" ] || { echo "soak: $f is missing (build both trees first)" >&2; exit 1; }
done

# The session of its own, with the probes beside it as the end-to-end tests have them.
soak=${SOAK_DIR:-$build/soak}
mkdir -p "$soak/bin"
cp "$build/win/bin/engine.exe" "$build/win/bin/procwatch.exe" "$build/win/bin/boxtext.exe" \
   "$build/win/bin/closewin.exe" "$soak/bin/"
unset DISPLAY
"$root/tools/wine/session.sh" start "$soak" || { echo "soak: the Wine session did not start" >&2; exit 1; }
export ENGINE_WIN_BUILD="$soak" ENGINE_HOST_BUILD="$build/native" ENGINE_WINE="$root/tools/wine/run.sh"
. "$root/tests/e2e/lib/engine_e2e.bash"
. "$root/tests/e2e/lib/chaos.bash"
folder="SoakRun"
title="Soak Run"
chaos_name="$title (64-bit)"
cleanup_extra() {
  chaos_keys_up
  rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"
  "$root/tools/wine/session.sh" stop "$soak"
}

game="$work/game"
chaos_game "$game" "$build/native" "$root" "$title" "$folder" || { echo "soak: laying out the game failed" >&2; exit 1; }
rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"

# The Wine process that runs engine.exe: the descendant of the started job named so.
engine_unix_pid() {
  local p=$1 c
  for c in $(ps -o pid= --ppid "$p" 2>/dev/null); do
    if [ "$(cat /proc/"$c"/comm 2>/dev/null)" = engine.exe ]; then echo "$c"; return 0; fi
    engine_unix_pid "$c" && return 0
  done
  return 1
}
status_kb() { sed -n "s/^$1:[[:space:]]*\\([0-9]*\\) kB/\\1/p" "/proc/$2/status" 2>/dev/null; }

csv="$out/soak.csv"
echo "minute,elapsed_s,loop,actions,private_bytes,working_set_bytes,handles,gdi_objects,user_objects,rss_anon_kb,vm_data_kb,vm_size_kb" >"$csv"
sample_no=0
loop=0
sample() {
  local now elapsed upid anon data vm pid resp priv wset peak handles gdi user
  now=$(date +%s)
  elapsed=$((now - t0))
  chaos_ping || return 1
  read -r _ pid _ resp _ priv _ wset _ peak _ handles _ gdi _ user <<<"$chaos_stat"
  upid=$(engine_unix_pid "$main")
  anon=$(status_kb RssAnon "$upid"); data=$(status_kb VmData "$upid"); vm=$(status_kb VmSize "$upid")
  echo "$sample_no,$elapsed,$loop,$chaos_steps,${priv:-},${wset:-},${handles:-},${gdi:-},${user:-},${anon:-},${data:-},${vm:-}" >>"$csv"
  printf 'soak: minute %3d loop %3d actions %6d private %s handles %s gdi %s user %s anon %s kB\n' \
    "$sample_no" "$loop" "$chaos_steps" "${priv:-?}" "${handles:-?}" "${gdi:-?}" "${user:-?}" "${anon:-?}"
  sample_no=$((sample_no + 1))
  next_sample=$((t0 + sample_no * 60))
}
# chaos_run calls this after every action: a sample once a minute is due.
chaos_hook() { [ "$(date +%s)" -ge "$next_sample" ] && sample; return 0; }

echo "soak: $minutes minutes, $steps actions a loop, first seed $seed0; samples in $csv"
wine_run "$game/engine.exe" >"$work/engine.log" 2>&1 &
main=$!
pids+=("$main")
win=$(wait_window "^$title \\(64-bit\\)\$" 60) || { echo "soak: the game window did not appear" >&2; exit 1; }
chaos_start
t0=$(date +%s)
next_sample=$t0
end=$((t0 + minutes * 60))
echo "loop,seed,first_action,start_s" >"$out/loops.csv"
result=0
while [ "$(date +%s)" -lt "$end" ]; do
  loop=$((loop + 1))
  echo "$loop,$((seed0 + loop - 1)),$chaos_steps,$(( $(date +%s) - t0 ))" >>"$out/loops.csv"
  python3 "$root/tests/e2e/random_plan.py" $((seed0 + loop - 1)) "$steps" "$work/config.txt" >"$work/plan.txt"
  chaos_deadline=$end
  chaos_run "$work/plan.txt" || { result=1; break; }
done
# The last sample at the end, unless one was just taken.
if [ "$result" = 0 ] && [ "$(date +%s)" -ge $((next_sample - 50)) ]; then sample || result=1; fi
if [ "$result" = 0 ]; then
  chaos_quit || result=1
fi
chaos_log_clean "$work/engine.log" || result=1
cp "$work/engine.log" "$soak/engine.log" 2>/dev/null
echo "soak: $loop loops, $chaos_steps actions, quit question answered No $chaos_boxes times, screens:$chaos_screens_seen"
[ "$result" = 0 ] || echo "soak: FAILED: $chaos_problem"
python3 "$root/tools/soak_plot.py" "$csv" "$out/loops.csv" "$out/soak.svg" "$out/summary.txt" "$result" &&
  convert "mvg:$out/soak.mvg" "$out/soak.png" 2>/dev/null
cat "$out/summary.txt" 2>/dev/null
exit $result
