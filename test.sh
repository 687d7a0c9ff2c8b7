#!/usr/bin/env bash
# Builds both trees and runs every test: the native build under AddressSanitizer and UBSan,
# the Windows build under Wine with code page 932 (and a virtual display and audio sink of its
# own), and each fuzz target for a short run. Installs what is missing first.
#   ./test.sh            everything
#   ./test.sh native     only the native build and its tests
#   ./test.sh windows    only the Windows build and its tests (builds the native tools too)
#   ./test.sh tsan       only the ThreadSanitizer build and its thread tests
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
build_tree() { # name dir [cmake args]; configures with CMakePresets.json's preset `name`
  local name=$1 dir=$2; shift 2
  echo "=== build: $name"
  cmake -S "$root" --preset "$name" -B "$dir" "$@" >"$build/cmake-$name.log" 2>&1 \
    || { cat "$build/cmake-$name.log"; echo "test.sh: configuring $name failed"; broken=1; return 1; }
  cmake --build "$dir" -j "$jobs" 2>&1 | tail -n 40 | grep -v '^\[' ; local rc=${PIPESTATUS[0]}
  [ "$rc" = 0 ] || { echo "test.sh: building $name failed"; broken=1; return 1; }
}
mkdir -p "$build"

if [ "$what" = all ] || [ "$what" = native ] || [ "$what" = windows ]; then
  if build_tree native "$build/native"; then
    if [ "$what" != windows ]; then
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        run_ctest native "$build/native"
    fi
  fi
fi

if [ "$what" = all ] || [ "$what" = windows ]; then
  if build_tree windows "$build/win" -DENGINE_HOST_BUILD="$build/native"; then
    tools/wine/session.sh start "$build/win" || broken=1
    run_ctest windows "$build/win"
    tools/wine/session.sh stop "$build/win"
  fi
fi

# ThreadSanitizer over the test programs that run real threads: the worker and the boot job,
# the streaming rings and their refill threads, the surface list, every screen's loading job
# on the real worker and the install job. It needs a tree of its own (it cannot share one with
# AddressSanitizer), and only these programs are built; they run whole, directly.
if [ "$what" = all ] || [ "$what" = tsan ]; then
  tsan_dir="$build/tsan"
  tsan_programs=(test_core test_sound test_graphics test_screens test_installer test_platform)
  echo "=== build: tsan"
  if ! cmake -S "$root" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=THREAD \
       >"$build/cmake-tsan.log" 2>&1; then
    cat "$build/cmake-tsan.log"; echo "test.sh: configuring tsan failed"; broken=1
  elif ! cmake --build "$tsan_dir" -j "$jobs" --target "${tsan_programs[@]}" >"$build/build-tsan.log" 2>&1; then
    tail -n 40 "$build/build-tsan.log" | grep -v '^\['; echo "test.sh: building tsan failed"; broken=1
  else
    echo "=== tests: tsan"
    # Some kernels map memory where this sanitizer cannot work (high mmap entropy): it then
    # dies at start with a message of its own, and the programs run without address randomness.
    tsan_run=()
    probe=$("$tsan_dir/tests/test_core" --gtest_list_tests 2>&1 >/dev/null)
    if [ $? != 0 ] && echo "$probe" | grep -q ThreadSanitizer; then
      tsan_run=(setarch "$(uname -m)" -R)
      "${tsan_run[@]}" true || { echo "test.sh: tsan cannot run here"; broken=1; tsan_run=(false); }
    fi
    for p in "${tsan_programs[@]}"; do
      log="$build/tsan-$p.log"
      (cd "$tsan_dir/tests" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" \
        "${tsan_run[@]}" "./$p" --gtest_brief=1) >"$log" 2>&1
      rc=$?
      passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log" | tail -n 1)
      failed=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below.*/\1/p' "$log" | tail -n 1)
      passed=${passed:-0}; failed=${failed:-0}
      if [ "$rc" != 0 ] && [ "$failed" = 0 ]; then failed=1; fi   # a race report or a crash
      [ "$failed" = 0 ] || { cat "$log"; echo "test.sh: tsan: $p failed"; }
      echo "tsan: $p: $passed passed, $failed failed"
      total_pass=$((total_pass + passed)); total_fail=$((total_fail + failed))
    done
  fi
fi

if [ "$what" = all ]; then
  if build_tree fuzz "$build/fuzz"; then
    run_ctest fuzz "$build/fuzz"
  fi
fi

echo "all test runs: $total_pass passed, $total_fail failed"
if [ "$broken" != 0 ] || [ "$total_fail" != 0 ]; then exit 1; fi
exit 0
