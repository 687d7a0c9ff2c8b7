#!/usr/bin/env bash
# Fails when a layer's library needs a symbol that only a higher layer defines: a lower module
# must reach a higher one through a link table the start-up fills, never by name. The include
# views stop a wrong-way include; this stops a wrong-way declaration written by hand.
#   check_layer_links.sh NM lib_lowest.a ... lib_highest.a
set -u
nm=${1:?usage: check_layer_links.sh NM lib_lowest.a ... lib_highest.a}; shift
[ $# -gt 1 ] || { echo "check_layer_links: give the libraries lowest first" >&2; exit 2; }
libs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in "${!libs[@]}"; do
  "$nm" -g --defined-only "${libs[$i]}" | awk 'NF >= 3 { print $3 }' | sort -u > "$work/def$i" ||
    { echo "FAIL: $nm could not read ${libs[$i]}"; exit 1; }
done
fails=0
for i in "${!libs[@]}"; do
  # What this layer or one below it defines.
  for k in $(seq 0 "$i"); do cat "$work/def$k"; done | sort -u > "$work/below"
  "$nm" -g --undefined-only "${libs[$i]}" | awk '{ print $NF }' | sort -u | comm -23 - "$work/below" > "$work/need"
  for j in "${!libs[@]}"; do
    [ "$j" -gt "$i" ] || continue
    while read -r sym; do
      [ -n "$sym" ] || continue
      echo "FAIL: $(basename "${libs[$i]}") needs $(echo "$sym" | c++filt) from $(basename "${libs[$j]}")"
      fails=$((fails + 1))
    done < <(comm -12 "$work/need" "$work/def$j")
  done
done
[ "$fails" -eq 0 ] && echo "no library needs a symbol of a higher layer (${#libs[@]} libraries)"
[ "$fails" -eq 0 ]
