#!/usr/bin/env bash
# The memory of a long capture: tarn-frame monitor send -o … --rotate on a tarn-sim flood of
# MB megabytes (default 100) at the pseudo-terminal's own speed. The tool's resident set
# (VmRSS, from /proc) is read after the first 2 MB have been read from the line and again
# after MB megabytes (the tool's rchar in /proc/PID/io: the line's bytes, and a few of its
# own files), with its peak (VmHWM); bounded memory means the second is no larger than the
# first by more than noise, however long the flood. The files' bytes are counted too.
# Usage: bench/rotate_memory_bench.sh [BUILD_DIR] [--mb MB] [--rotate SIZE] [--format F]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
MB=100
ROTATE=10M
FORMAT=pcap
while [ $# -gt 0 ]; do
    case "$1" in
        --mb) MB=$2; shift 2 ;;
        --rotate) ROTATE=$2; shift 2 ;;
        --format) FORMAT=$2; shift 2 ;;
        *) BUILD_DIR=$1; shift ;;
    esac
done
SIM="$BUILD_DIR/src/sim/tarn-sim"
TOOL="$BUILD_DIR/src/cli/tarn-frame"
for b in "$SIM" "$TOOL"; do
    [ -x "$b" ] || { echo "missing $b: build first (scripts/build.sh)" >&2; exit 2; }
done
WORK=$(mktemp -d)
SIM_PID=
TOOL_PID=
cleanup() {
    [ -n "$TOOL_PID" ] && kill "$TOOL_PID" 2>/dev/null || true
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
BYTES=$((MB * 1000000))
# A little more than measured: the capture begins a moment after the flood.
"$SIM" --flood=$((BYTES + 5000000)) >"$WORK/sim.out" 2>/dev/null &
SIM_PID=$!
for _ in $(seq 50); do [ -s "$WORK/sim.out" ] && break; sleep 0.1; done
DEV=$(head -1 "$WORK/sim.out")
"$TOOL" monitor send --device "$DEV" -o "$WORK/cap.$FORMAT" --save-format "$FORMAT" \
    --rotate "$ROTATE" >/dev/null 2>"$WORK/tool.err" &
TOOL_PID=$!
captured() { { cat "$WORK"/cap-* 2>/dev/null || true; } | wc -c; }
rss() { awk -v k="$1" '$1 == k":" {print $2}' "/proc/$TOOL_PID/status"; }
START=$(date +%s.%N)
EARLY=
while kill -0 "$TOOL_PID" 2>/dev/null; do
    n=$(awk '$1 == "rchar:" {print $2}' "/proc/$TOOL_PID/io")
    if [ -z "$EARLY" ] && [ "$n" -ge 2000000 ]; then EARLY=$(rss VmRSS); fi
    [ "$n" -ge "$BYTES" ] && break
    sleep 0.2
done
LATE=$(rss VmRSS)
PEAK=$(rss VmHWM)
END=$(date +%s.%N)
kill -INT "$TOOL_PID"
wait "$TOOL_PID" || true
TOOL_PID=
FILES=$(ls "$WORK"/cap-* | grep -vc '\.times$' || true)
printf 'flood %d MB, --rotate %s, %s: %d files, %d bytes on disk in %.1f s\n' "$MB" "$ROTATE" \
    "$FORMAT" "$FILES" "$(captured)" "$(echo "$END - $START" | bc)"
printf 'VmRSS after 2 MB: %s kB; after %d MB: %s kB; peak (VmHWM): %s kB\n' "$EARLY" "$MB" \
    "$LATE" "$PEAK"
grep -E 'bytes captured|saved' "$WORK/tool.err"
