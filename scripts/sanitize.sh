#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (leaks count as
# failures), and the fuzz targets in fuzz/, all from one clang build in build-sanitize/ (or
# $SANITIZE_DIR): every test, then each fuzz target for $TARN_FUZZ_SECONDS (default 30)
# seconds, all in parallel. The build and the test run are the presets "sanitize" of
# CMakePresets.json. Skipped with a message and exit status 77 when clang with
# libFuzzer is missing (scripts/install-deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${SANITIZE_DIR:-build-sanitize}
SECONDS_EACH=${TARN_FUZZ_SECONDS:-30}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
    ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "sanitizer build skipped: clang++ with libFuzzer is not installed"
    exit 77
fi

cmake --preset sanitize -B "$DIR" -DTARN_FUZZ_SECONDS="$SECONDS_EACH" >/dev/null
cmake --build "$DIR" -j"${JOBS:-$(nproc)}"
if [ -n "${SANITIZE_CONFIGURE_ONLY:-}" ]; then
    exit 0
fi

# The test preset sets ASAN_OPTIONS so that findings in the programs the end-to-end tests start
# get an exit status of their own (97): a test that expects the tool to fail with 1 still
# notices.

# The fuzz tests run in directories of their own: the summary's path must be absolute.
case "$DIR" in
    /*) export TARN_FUZZ_SUMMARY="$DIR/fuzz-summary.txt" ;;
    *) export TARN_FUZZ_SUMMARY="$PWD/$DIR/fuzz-summary.txt" ;;
esac
rm -f "$TARN_FUZZ_SUMMARY"
status=0
# The window tests run here on the offscreen platform; their twins on Xvfb (label xcb) are
# left to the normal build: Xlib and libxcb keep allocations to the end by design, which
# LeakSanitizer would report against every one of them.
ctest --preset sanitize --test-dir "$DIR" -j"${JOBS:-$(nproc)}" || status=$?
echo "--- fuzz runs (executions, coverage, what the runs reached):"
cat "$TARN_FUZZ_SUMMARY" 2>/dev/null || echo "none ran"
exit "$status"
