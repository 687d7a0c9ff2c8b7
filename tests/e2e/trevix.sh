#!/usr/bin/env bash
# The real Trevix.exe under Wine, driven by synthetic keys through its question, both dialogs
# and its final box: a registered game is updated in place with backups in old\, a second run
# keeps the first backups, and a table with an unsafe entry changes nothing. (File names stay
# ASCII: without a Japanese system locale Wine cannot map double-byte names to host files.)
set -u
# The run's files stay in the build for a look after a failure.
e2e_work="${ENGINE_WIN_BUILD:?}/e2e-trevix"
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
[ -n "${DISPLAY:-}" ] || { echo "trevix e2e: no display (start tools/wine/session.sh first)"; exit 1; }
exe="$bin/Trevix.exe"
updateini="$ENGINE_HOST_BUILD/bin/updateini"
[ -x "$updateini" ] && [ -f "$exe" ] || { echo "trevix e2e: missing $exe or $updateini"; exit 1; }

caption="TrevixE2E Setup"
key="TrevixE2E"
tool="$work/tool"
install_win='C:\Games\TrevixE2E'
install="$prefix/drive_c/Games/TrevixE2E"
reg() { wine_run reg "$@" >/dev/null 2>&1; }

seen=" "
# Waits for a window with the caption that was not seen before (any window, visible or not,
# unlike the shared wait_window); its id goes into w.
wait_window() {
  local end=$((SECONDS + ${1:-30})) ids id
  while [ $SECONDS -lt $end ]; do
    ids=$(timeout 5 xdotool search --name "^${caption}\$" 2>/dev/null)
    for id in $ids; do
      case "$seen" in *" $id "*) ;; *) seen="$seen$id "; w=$id; return 0 ;; esac
    done
    sleep 0.2
  done
  return 1
}
press() { # window keys...: several keys, after a pause for the window to take its input
  local w=$1; shift
  sleep 0.5   # let the window take its input
  timeout 5 xdotool windowfocus --sync "$w" >/dev/null 2>&1 || timeout 5 xdotool windowfocus "$w" >/dev/null 2>&1
  sleep 0.2
  timeout 5 xdotool key --window "$w" --delay 150 "$@"
}
start_tool() {
  wine_run "$(winpath "$tool")\\Trevix.exe" "$@" >"$work/run.log" 2>&1 &
  tool_pid=$!
  pids+=("$tool_pid")
}
wait_tool() { # seconds: waits for the tool to end; its exit code in tool_rc
  local end=$((SECONDS + $1))
  while kill -0 "$tool_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  if kill -0 "$tool_pid" 2>/dev/null; then
    kill "$tool_pid" 2>/dev/null; wait "$tool_pid" 2>/dev/null; tool_rc=124; return 1
  fi
  wait "$tool_pid"; tool_rc=$?
}

# One run through the whole flow: Yes, Start, OK.
install_run() {
  start_tool
  wait_window 60 || { echo "no question box"; return 1; }
  press "$w" y
  wait_window 30 || { echo "no folder dialog"; return 1; }
  press "$w" shift+Tab Return   # the focus starts on Cancel; the one before it is Start
  wait_window 60 || { echo "no progress dialog"; return 1; }
  wait_window 60 || { echo "no final box"; return 1; }
  timeout 10 import -window root "$work/final.png" >/dev/null 2>&1
  press "$w" Return
  wait_tool 60 || { echo "the tool did not end"; return 1; }
}

rm -rf "$work" "$install"
mkdir -p "$tool/Program/data/deep" "$install/data"
printf 'version 2\r\n' > "$tool/Program/game.txt"
head -c 70000 /dev/urandom > "$tool/Program/data/a.bin"
printf 'added\n' > "$tool/Program/data/deep/new.txt"
cp "$exe" "$tool/"
"$updateini" "$tool/Program/update.ini" --caption "$caption" --title "Corvasse" --folder "TrevixE2E" \
  --key "$key" --mb 1 --question "インストールしますか？" --question "second line" --status "コピー中" \
  --dir data --dir 'data\deep' --dir 'empty\folder' \
  --file game.txt --file 'data\a.bin' --file 'data\deep\new.txt' \
  || { echo "updateini failed"; exit 1; }

# The installed game: two of the listed files exist in an older version, one read-only.
printf 'version 1\r\n' > "$install/game.txt"
head -c 1000 /dev/urandom > "$install/data/a.bin"
cp "$install/game.txt" "$work/game.v1"; cp "$install/data/a.bin" "$work/a.v1"
reg delete "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /f
reg add "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /v DisplayName /d "Trevix E2E" /f
reg add "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /v UninstallString \
  /d "\"$install_win\\uninst.exe\" /S" /f
wine_run attrib +r "$install_win\\game.txt" >/dev/null 2>&1
writable() { [ $(( 0$(stat -c %a "$1") & 0200 )) != 0 ]; }
check "the old game.txt is read-only" eval '! writable "$install/game.txt"'

same() { cmp -s "$1" "$2"; }
echo "--- first run"
check "first run completes" install_run
check "exit code 0" [ "${tool_rc:-1}" = 0 ]
for f in game.txt data/a.bin data/deep/new.txt; do
  check "installed $f matches the source" same "$tool/Program/$f" "$install/$f"
done
check "the replaced game.txt is writable again" writable "$install/game.txt"
check "empty folder line created" [ -d "$install/empty/folder" ]
check "old\\game.txt holds the previous file" same "$work/game.v1" "$install/old/game.txt"
check "old\\data\\a.bin holds the previous file" same "$work/a.v1" "$install/old/data/a.bin"
check "no backup of files that did not exist" [ ! -e "$install/old/data/deep/new.txt" ]
check "no temporary files left" [ -z "$(find "$install" -name '*.new~')" ]

echo "--- second run with newer files"
printf 'version 3\r\n' > "$tool/Program/game.txt"
head -c 5000 /dev/urandom > "$tool/Program/data/a.bin"
seen=" "
check "second run completes" install_run
check "installed game.txt is the newest" same "$tool/Program/game.txt" "$install/game.txt"
check "installed a.bin is the newest" same "$tool/Program/data/a.bin" "$install/data/a.bin"
check "old\\ keeps the first backup of game.txt" same "$work/game.v1" "$install/old/game.txt"
check "old\\ keeps the first backup of a.bin" same "$work/a.v1" "$install/old/data/a.bin"

echo "--- a second instance, then No to the question"
tree() { (cd "$install" && find . -type f -exec md5sum {} + | sort); }
snapshot=$(tree)
printf 'version 5\r\n' > "$tool/Program/game.txt"
seen=" "
start_tool
check "question box shown" wait_window 60
question=$w
timeout 60 "$ENGINE_WINE" --prefix "$prefix" "$(winpath "$tool")\\Trevix.exe" >/dev/null 2>&1
second_rc=$?
check "a second instance ends at once with 1" [ "$second_rc" = 1 ]
check "the second instance showed no window" eval '! wait_window 2'
press "$question" n
wait_tool 30
check "No ends with 0" [ "${tool_rc:-1}" = 0 ]
check "No changed nothing" [ "$snapshot" = "$(tree)" ]

echo "--- program information"
seen=" "
start_tool /i
caption_saved=$caption; caption="program information"
check "/i shows its box" wait_window 60
press "$w" Return
caption=$caption_saved
wait_tool 30
check "/i ends with 0" [ "${tool_rc:-1}" = 0 ]

echo "--- a table with an unsafe entry"
before=$(tree)
"$updateini" "$tool/Program/update.ini" --caption "$caption" --title "Corvasse" --folder "TrevixE2E" \
  --key "$key" --mb 1 --file game.txt --file '..\escaped.txt'
printf 'x' > "$tool/Program/game.txt"
seen=" "
start_tool
check "bad table shows a box" wait_window 60
press "$w" Return
wait_tool 30
check "bad table ends with 1" [ "${tool_rc:-0}" = 1 ]
after=$(tree)
check "bad table changed nothing" [ "$before" = "$after" ]
check "nothing written outside" [ ! -e "$prefix/drive_c/Games/escaped.txt" ]

echo "--- a new install under Program Files, too little space, then cancelled"
reg delete "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /f
fresh="$prefix/drive_c/Program Files/TrevixE2E"
rm -rf "$fresh"
printf 'version 4\r\n' > "$tool/Program/game.txt"
"$updateini" "$tool/Program/update.ini" --caption "$caption" --title "Corvasse" --folder "TrevixE2E" \
  --key "$key" --mb 2000000000 --dir data --file game.txt --file 'data\a.bin' --file 'data\deep\new.txt'
seen=" "
start_tool
wait_window 60 && press "$w" y
check "folder dialog shown" wait_window 30
dialog=$w
press "$w" Tab Return   # Enter in the folder box while Start is disabled: nothing may happen
sleep 2
check "Start is refused while the space does not suffice" bash -c "timeout 5 xdotool search --name '^${caption}\$' | grep -qx $dialog"
press "$w" Escape
wait_tool 30
check "cancelled folder dialog ends with 0" [ "${tool_rc:-1}" = 0 ]
check "nothing installed after the cancelled dialog" [ ! -e "$fresh" ]

"$updateini" "$tool/Program/update.ini" --caption "$caption" --title "Corvasse" --folder "TrevixE2E" \
  --key "$key" --mb 1 --dir data --file game.txt --file 'data\a.bin' --file 'data\deep\new.txt'
seen=" "
start_tool
wait_window 60 && press "$w" y
wait_window 30 && press "$w" shift+Tab Return
check "progress dialog shown" wait_window 30
press "$w" Escape              # stops before the next file
check "interruption box shown" wait_window 30
press "$w" Return
wait_tool 30
check "cancelled run ends with 0" [ "${tool_rc:-1}" = 0 ]
check "the proposal under Program Files was used" same "$tool/Program/game.txt" "$fresh/game.txt"
check "files after the cancel are not copied" [ ! -e "$fresh/data/deep/new.txt" ]
check "no backups for a game that is not registered" [ ! -e "$fresh/old" ]

reg delete "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /f
[ "$fails" -eq 0 ] && echo "trevix e2e: all passed" || echo "trevix e2e: $fails failure(s)"
[ "$fails" -eq 0 ]
