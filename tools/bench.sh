#!/usr/bin/env bash
# Builds the native tree without sanitizers and runs every benchmark once. Figures are
# printed beside the reference each benchmark measures in the same run.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ENGINE_BUILD_DIR:-$root/build}/bench
bash "$root/tools/setup-deps.sh" || exit 1
cmake -S "$root" -B "$build" --preset bench >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" || exit 1
rc=0
for b in "$build"/tests/bench_*; do
  [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 || rc=1
done
exit $rc
