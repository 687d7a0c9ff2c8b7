#!/usr/bin/env bash
# Lists the DLLs that each Windows program imports and fails on any that is not part of every
# supported 64-bit Windows: a program that imports another DLL would not start on a player's
# machine unless that DLL were shipped beside it.
#   check_imports.sh OBJDUMP program.exe...
set -u
objdump=${1:?usage: check_imports.sh OBJDUMP program.exe...}; shift
[ $# -gt 0 ] || { echo "check_imports: no program given" >&2; exit 2; }
# What the programs may use of the system's own DLLs.
allowed=(kernel32 user32 gdi32 winmm ole32 oleaut32 shell32 advapi32 comdlg32 comctl32 dinput8 dsound
         msvcrt version shlwapi)
fails=0
for program in "$@"; do
  name=$(basename "$program")
  dump=$("$objdump" -p "$program" 2>&1) || { echo "FAIL: $name: $objdump could not read it"; fails=$((fails + 1)); continue; }
  dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | tr 'A-Z' 'a-z' | sort -u)
  # Every program imports kernel32; a list without it means the dump was not understood.
  if ! printf '%s\n' "$dlls" | grep -qx 'kernel32.dll'; then
    echo "FAIL: $name: no import table found"; fails=$((fails + 1)); continue
  fi
  for dll in $dlls; do
    known=0
    for a in "${allowed[@]}"; do [ "$dll" = "$a.dll" ] && known=1; done
    [ "$known" = 1 ] || { echo "FAIL: $name imports $dll, which Windows does not have"; fails=$((fails + 1)); }
  done
  echo "$name imports:" $dlls
done
[ "$fails" -eq 0 ] && echo "check_imports: every import is a system DLL"
exit "$fails"
