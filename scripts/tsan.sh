#!/usr/bin/env bash
# The tests of the code that runs on more than one thread (those tarn_add_test marks THREADS:
# the monitors, the link and the serial layer) under ThreadSanitizer, from one clang build in
# build-tsan/ (or $TSAN_DIR): the presets "tsan" of CMakePresets.json. Debian's Qt is not
# instrumented: scripts/tsan.supp names what inside Qt ThreadSanitizer cannot see the
# synchronisation of, and nothing of ours. Skipped with a message and exit status 77 when
# clang's ThreadSanitizer is missing (scripts/install-deps.sh installs it). Not among them:
# serial_open_tests, which start a second program with QProcess, whose fork (a raw clone())
# the ThreadSanitizer of clang 14 cannot follow; they run on one thread.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${TSAN_DIR:-build-tsan}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main() { return 0; }\n' >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
    ! clang++ -fsanitize=thread "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "ThreadSanitizer build skipped: clang++ with ThreadSanitizer is not installed"
    exit 77
fi

cmake --preset tsan -B "$DIR" >/dev/null
cmake --build "$DIR" -j"${JOBS:-$(nproc)}" --target thread_tests
if [ -n "${TSAN_CONFIGURE_ONLY:-}" ]; then
    exit 0
fi
# A report fails the test that shows it (TSAN_OPTIONS of the test preset: exit status 66).
ctest --preset tsan --test-dir "$DIR" -j"${JOBS:-$(nproc)}"
