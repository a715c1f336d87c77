#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (leaks count as
# failures), and the fuzz targets in fuzz/, all from one clang build in build-sanitize/ (or
# $SANITIZE_DIR): every test, then each fuzz target for $TARN_FUZZ_SECONDS (default 30)
# seconds, all in parallel. Skipped with a message and exit status 77 when clang with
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

flags="-fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DTARN_FUZZ=ON -DTARN_FUZZ_SECONDS="$SECONDS_EACH" >/dev/null
cmake --build "$DIR" -j"${JOBS:-$(nproc)}"
if [ -n "${SANITIZE_CONFIGURE_ONLY:-}" ]; then
    exit 0
fi

export QT_QPA_PLATFORM=offscreen
# Findings in the programs the end-to-end tests start get an exit status of their own, so a
# test that expects the tool to fail with 1 still notices.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:exitcode=97:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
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
ctest --test-dir "$DIR" --output-on-failure -j"${JOBS:-$(nproc)}" -LE xcb || status=$?
echo "--- fuzz runs (executions, coverage, what the runs reached):"
cat "$TARN_FUZZ_SUMMARY" 2>/dev/null || echo "none ran"
exit "$status"
