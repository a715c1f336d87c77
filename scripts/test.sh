#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then the same suite again under
# ASan+UBSan with the short fuzz runs (scripts/sanitize.sh), and the tests of the code that runs
# on several threads under ThreadSanitizer (scripts/tsan.sh). The three results are the last
# lines printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --if-missing
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# The test preset runs every test offscreen; the *.xcb tests set the xcb platform and bring
# their own Xvfb.
suite=0
ctest --preset default --test-dir "$BUILD_DIR" -j"${JOBS:-$(nproc)}" || suite=$?
sanitized=0
scripts/sanitize.sh || sanitized=$?
threads=0
scripts/tsan.sh || threads=$?
echo "test suite: $([ "$suite" -eq 0 ] && echo passed || echo FAILED)"
case "$sanitized" in
    0) echo "sanitizer suite and fuzz runs: passed" ;;
    77) echo "sanitizer suite and fuzz runs: skipped (no clang with libFuzzer)"; sanitized=0 ;;
    *) echo "sanitizer suite and fuzz runs: FAILED" ;;
esac
case "$threads" in
    0) echo "thread sanitizer suite: passed" ;;
    77) echo "thread sanitizer suite: skipped (no clang with ThreadSanitizer)"; threads=0 ;;
    *) echo "thread sanitizer suite: FAILED" ;;
esac
[ "$suite" -eq 0 ] && [ "$sanitized" -eq 0 ] && [ "$threads" -eq 0 ]
