#!/usr/bin/env bash
# The boot as a player sees it: the demo laid out as it ships, started by bootprobe.exe, which
# times the first window and the first picture in it from the moment the process is created.
# Five starts; each must show a picture. The figures are reported beside the half-second aim,
# which is measured, not enforced (the machine is shared with other builds).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
src="${ENGINE_SOURCE_DIR:?}"
for f in "$bin/engine.exe" "$bin/Trevix.exe" "$bin/bootprobe.exe" "$tools/cfgwrite" "$demo/config.dat"; do
  [ -f "$f" ] || { echo "boot_time: $f is missing"; exit 1; }
done
folder=E2EBootTime
cleanup_extra() { rm -rf "$prefix"/drive_c/users/*/Documents/"My Games/$folder"; }

game="$work/game"
bash "$src/tools/layout_game.sh" "$bin/engine.exe" "$bin/Trevix.exe" "$demo" "$game" || { echo "layout failed"; exit 1; }
sed -e "s/^myGamesFolder = .*/myGamesFolder = $folder/" "$src/demo/config/config.txt" > "$work/config.txt"
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "boot_time: cfgwrite failed"; exit 1; }

figures=()
for run in 1 2 3 4 5; do
  rm -f "$work/boot.txt"
  wine_run "$bin/bootprobe.exe" "$(winpath "$game")\\engine.exe" "$(winpath "$work")\\boot.txt" 20000 >/dev/null 2>&1
  line=$(cat "$work/boot.txt" 2>/dev/null)
  echo "start $run: ${line:-nothing written}"
  case "$line" in
    window_ms*picture_ms*) figures+=("$(echo "$line" | sed -E 's/.*picture_ms ([0-9.]+).*/\1/')") ;;
    *) fail "start $run showed no picture" ;;
  esac
  # The terminated program's process ends before the next start takes the single-instance mutex.
  sleep 0.5
done
if [ "${#figures[@]}" -gt 0 ]; then
  median=$(printf '%s\n' "${figures[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
  best=$(printf '%s\n' "${figures[@]}" | sort -n | head -n 1)
  echo "boot to the first picture: median ${median} ms, best ${best} ms (aim: under 500 ms)"
fi
[ "$fails" -eq 0 ] && echo "boot_time: all passed" || echo "boot_time: $fails failure(s)"
[ "$fails" -eq 0 ]
