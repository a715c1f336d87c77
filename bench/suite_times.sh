#!/usr/bin/env bash
# How long the test suite takes: the wall time of one ctest run, the total test time (the sum
# of every test's time: what a machine with one core waits for, twice what one with two
# waits), the longest test and the tests of 3 s or more, with the machine's load beside them.
# The figures are the suite's speed goals (bench/RESULTS.md); nothing here fails a build.
# Usage: bench/suite_times.sh [BUILD_DIR] [JOBS] (defaults: build, the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
JOBS=${2:-$(nproc)}
[ -f "$BUILD_DIR/CTestTestfile.cmake" ] || { echo "no tests in $BUILD_DIR: build first (scripts/build.sh)" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
load=$(cut -d' ' -f1 /proc/loadavg)
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" -j"$JOBS" >"$log" 2>&1 || status=$?
grep -E '% tests passed' "$log" || true
awk -v jobs="$JOBS" -v load="$load" '
    /^Total Test time \(real\)/ { wall = $(NF - 1) }
    /Test +#[0-9]+:/ && / sec$/ {
        t = $(NF - 1); sum += t
        if (t > longest) { longest = t; name = $4 }
        if (t >= 3) slow = slow sprintf("\n  %6.2f s  %s", t, $4)
    }
    END {
        printf "ctest -j%s, load %s at the start: wall %s s, total test time %.1f s, longest %.2f s (%s)\n",
               jobs, load, wall, sum, longest, name
        printf "tests of 3 s or more:%s\n", slow == "" ? " none" : slow
    }' "$log"
exit "$status"
