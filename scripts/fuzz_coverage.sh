#!/usr/bin/env bash
# Line coverage of the code a fuzz target exercises: builds the target with clang's source
# coverage in build-coverage/ (or $COVERAGE_DIR), runs it once over its corpus in
# fuzz/corpus/TARGET and over any further corpus folders given (for example the folder a
# longer run of scripts/fuzz.sh or libFuzzer filled), and prints llvm-cov's report for src/.
# Usage: scripts/fuzz_coverage.sh TARGET [MORE_CORPUS_DIR...]
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${COVERAGE_DIR:-build-coverage}
[ $# -ge 1 ] || { echo "usage: scripts/fuzz_coverage.sh TARGET [MORE_CORPUS_DIR...]" >&2; exit 2; }
target=$1
shift
[ -d "fuzz/corpus/$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata || true)
cov=$(command -v llvm-cov-14 || command -v llvm-cov || true)
[ -n "$profdata" ] && [ -n "$cov" ] || { echo "llvm-profdata and llvm-cov are needed (llvm-14)" >&2; exit 2; }

if [ ! -f "$DIR/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
        -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link" \
        -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DTARN_FUZZ=ON >/dev/null
fi
cmake --build "$DIR" -j"${JOBS:-$(nproc)}" --target "$target" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=("fuzz/corpus/$target" "$@")
LLVM_PROFILE_FILE="$work/run.profraw" "$DIR/fuzz/$target" -runs=0 "${inputs[@]}" >"$work/log" 2>&1
"$profdata" merge -sparse "$work/run.profraw" -o "$work/run.profdata"
"$cov" report "$DIR/fuzz/$target" -instr-profile="$work/run.profdata" \
    -ignore-filename-regex='(/usr/|/fuzz/|/tests/|_autogen/)' "$PWD/src"
