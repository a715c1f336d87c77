#!/usr/bin/env bash
# Runs one fuzz target for longer than the test command does, over its corpus in
# fuzz/corpus/TARGET; new inputs stay in a scratch directory, a finding is kept and named.
# Usage: scripts/fuzz.sh TARGET SECONDS      (scripts/fuzz.sh --list names the targets)
# Builds the sanitizer build (build-sanitize/, as scripts/sanitize.sh sets it up) first.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${SANITIZE_DIR:-build-sanitize}
if [ "${1:-}" = "--list" ]; then
    ls fuzz/corpus
    exit 0
fi
if [ $# -ne 2 ]; then
    echo "usage: scripts/fuzz.sh TARGET SECONDS   (targets: $(ls fuzz/corpus | tr '\n' ' '))" >&2
    exit 2
fi
target=$1
seconds=$2
[ -d "fuzz/corpus/$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
if [ ! -f "$DIR/build.ninja" ]; then
    # Configures (and builds) the sanitizer build without running the suite.
    TARN_FUZZ_SECONDS=30 SANITIZE_CONFIGURE_ONLY=1 scripts/sanitize.sh
fi
cmake --build "$DIR" -j"${JOBS:-$(nproc)}" --target "$target"
fuzz/run_fuzzer.sh "$DIR/fuzz/$target" "fuzz/corpus/$target" "$seconds"
