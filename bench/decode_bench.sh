#!/usr/bin/env bash
# The capture decoder's figures on the largest case, a document of 64 frames and a full
# capture of 1,000,000 bytes made of them (decode_bench): the split into pieces and the pieces
# with every field in the core (goal: at most 100 ms), then the whole `tarn-frame decode`
# command on the same files (reading the raw capture and its times, decoding, and writing one
# line per frame, or CSV, or JSON, to /dev/null), beside `cat` of the capture for the floor.
# Usage: bench/decode_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
TOOL="$BUILD_DIR/src/cli/tarn-frame"
BENCH="$BUILD_DIR/bench/decode_bench"
for b in "$TOOL" "$BENCH"; do
    [ -x "$b" ] || { echo "missing $b: build first (scripts/build.sh)" >&2; exit 2; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "== Core decoder"
"$BENCH" "$WORK"

# The best of five runs of a command, in milliseconds.
best_ms() {
    local best=
    for _ in 1 2 3 4 5; do
        local start end ms
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

echo "== tarn-frame decode (best of 5, output to /dev/null)"
CAT=$(best_ms cat "$WORK/decode.bin")
for format in text csv json; do
    MS=$(best_ms "$TOOL" decode "$WORK/decode.bin" --frames "$WORK/decode.frm" --format "$format")
    echo "--format $format: $MS ms (cat of the capture: $CAT ms)"
done
"$TOOL" decode "$WORK/decode.bin" --frames "$WORK/decode.frm" 2>&1 >/dev/null | tail -1
