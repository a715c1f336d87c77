#!/usr/bin/env bash
# The tests of the code that runs on more than one thread (the monitors, the link and the
# serial layer) under ThreadSanitizer, from one clang build in build-tsan/ (or $TSAN_DIR).
# Qt comes from Debian, uninstrumented: scripts/tsan.supp names what inside Qt ThreadSanitizer
# cannot see the synchronisation of, and nothing of ours. Skipped with a message and exit
# status 77 when clang's ThreadSanitizer is missing (scripts/install-deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${TSAN_DIR:-build-tsan}
# The test executables run here (each one's tests carry its name as a CTest label). Not
# serial_open_tests: they start a second program with QProcess, whose fork (a raw clone())
# the ThreadSanitizer of clang 14 cannot follow, and they run on one thread.
TARGETS=(monitor_tests monitor_dialogs_tests link_tests serial_tests link_port_contract_tests)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main() { return 0; }\n' >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
    ! clang++ -fsanitize=thread "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "ThreadSanitizer build skipped: clang++ with ThreadSanitizer is not installed"
    exit 77
fi

CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer -fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$DIR" -j"${JOBS:-$(nproc)}" --target "${TARGETS[@]}"
if [ -n "${TSAN_CONFIGURE_ONLY:-}" ]; then
    exit 0
fi

export QT_QPA_PLATFORM=offscreen
# A report fails the test that shows it (exit status 66), as a leak does under ASan.
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan.supp:halt_on_error=1:exitcode=66:second_deadlock_stack=1}
labels=$(IFS='|'; echo "${TARGETS[*]}")
ctest --test-dir "$DIR" --output-on-failure -j"${JOBS:-$(nproc)}" -L "^($labels)\$"
