#!/usr/bin/env bash
# Builds both trees and runs every test: the native build under AddressSanitizer and UBSan,
# the Windows build under Wine with code page 932 (and a virtual display and audio sink of its
# own), and each fuzz target for a short run. Installs what is missing first.
#   ./test.sh            everything
#   ./test.sh native     only the native build and its tests
#   ./test.sh windows    only the Windows build and its tests (builds the native tools too)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$root"
what=${1:-all}
build=${ENGINE_BUILD_DIR:-$root/build}
jobs=$(nproc)

bash tools/setup-deps.sh || { echo "test.sh: setting up the prerequisites failed"; exit 1; }

total_pass=0; total_fail=0; broken=0
run_ctest() { # name dir [ctest args]
  local name=$1 dir=$2; shift 2
  local log="$build/ctest-$name.log"
  echo "=== tests: $name"
  (cd "$dir" && ctest --output-on-failure --timeout 900 -j "$jobs" "$@") 2>&1 | tee "$log"
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    if grep -q 'No tests were found' "$log"; then return 0; fi
    echo "test.sh: $name: ctest gave no summary"; broken=1; return
  fi
  local failed all
  failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  all=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
  total_pass=$((total_pass + all - failed)); total_fail=$((total_fail + failed))
}
build_tree() { # name dir [cmake args]: each tree takes its settings from CMakePresets.json
  local name=$1 dir=$2; shift 2
  echo "=== build: $name"
  cmake -S "$root" -B "$dir" -G Ninja "$@" >"$build/cmake-$name.log" 2>&1 \
    || { cat "$build/cmake-$name.log"; echo "test.sh: configuring $name failed"; broken=1; return 1; }
  cmake --build "$dir" -j "$jobs" 2>&1 | tail -n 40 | grep -v '^\[' ; local rc=${PIPESTATUS[0]}
  [ "$rc" = 0 ] || { echo "test.sh: building $name failed"; broken=1; return 1; }
}
mkdir -p "$build"

if [ "$what" = all ] || [ "$what" = native ] || [ "$what" = windows ]; then
  if build_tree native "$build/native" --preset native; then
    if [ "$what" != windows ]; then
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        run_ctest native "$build/native"
    fi
  fi
fi

if [ "$what" = all ] || [ "$what" = windows ]; then
  if build_tree windows "$build/win" --preset windows -DENGINE_HOST_BUILD="$build/native"; then
    tools/wine/session.sh start "$build/win" || broken=1
    run_ctest windows "$build/win"
    tools/wine/session.sh stop "$build/win"
  fi
fi

if [ "$what" = all ]; then
  if build_tree fuzz "$build/fuzz" --preset fuzz; then
    run_ctest fuzz "$build/fuzz"
  fi
fi

echo "all test runs: $total_pass passed, $total_fail failed"
if [ "$broken" != 0 ] || [ "$total_fail" != 0 ]; then exit 1; fi
exit 0
