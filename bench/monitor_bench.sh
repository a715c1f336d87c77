#!/usr/bin/env bash
# The monitors' figures:
#   - painting one View page and paging through all 2,500 pages offscreen (monitor_page_bench);
#   - the send monitor's window capturing 1,000,000 bytes of an unpaced tarn-sim flood on a
#     pseudo-terminal, and of one paced at 38400 baud (about 4.5 minutes): bytes lost,
#     processor time against wall time, throughput, display lag (monitor_send_bench);
#   - the receive monitor (tarn-frame monitor receive) against a tarn-sim paced at 38400 baud
#     whose receive areas always hold data: polls per second against the line's bound, a
#     request of 13 characters and a data response of 131 (60 data bytes) or 11 (none).
# Usage: bench/monitor_bench.sh [BUILD_DIR] [--quick] (--quick: no paced send run)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
QUICK=0
for a in "$@"; do
    case "$a" in
        --quick) QUICK=1 ;;
        *) BUILD_DIR=$a ;;
    esac
done
SIM="$BUILD_DIR/src/sim/tarn-sim"
TOOL="$BUILD_DIR/src/cli/tarn-frame"
for b in "$SIM" "$TOOL" "$BUILD_DIR/bench/monitor_page_bench" "$BUILD_DIR/bench/monitor_send_bench"; do
    [ -x "$b" ] || { echo "missing $b: build first (scripts/build.sh)" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen

echo "== View pages"
"$BUILD_DIR/bench/monitor_page_bench" 2>/dev/null | grep -E "^BM_|^Benchmark"

echo "== Send monitor, unpaced flood"
"$BUILD_DIR/bench/monitor_send_bench" "$SIM" 1000000 2>/dev/null
if [ "$QUICK" = 0 ]; then
    echo "== Send monitor, flood paced at 38400 baud"
    "$BUILD_DIR/bench/monitor_send_bench" "$SIM" 1000000 38400 2>/dev/null
fi

echo "== Receive monitor at 38400 baud, 20 s"
WORK=$(mktemp -d)
SIM_PID=
cleanup() {
    if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
"$SIM" --pace 38400 --traffic=1 >"$WORK/sim.out" 2>"$WORK/sim.err" &
SIM_PID=$!
for _ in $(seq 50); do [ -s "$WORK/sim.out" ] && break; sleep 0.1; done
DEV=$(head -1 "$WORK/sim.out")
START=$(date +%s.%N)
"$TOOL" monitor receive --slot 0 --side 232 --device "$DEV" --seconds 20 --format hex \
    >"$WORK/lines.txt" 2>"$WORK/tool.err"
END=$(date +%s.%N)
POLLS=$(sed -n 's/^tarn-frame: \([0-9]*\) polls$/\1/p' "$WORK/tool.err")
BYTES=$(sed -n 's/^tarn-frame: \([0-9]*\) bytes captured$/\1/p' "$WORK/tool.err")
awk -v p="$POLLS" -v b="$BYTES" 'BEGIN {
    rate = p / 20; full = 3840 / (13 + 131); empty = 3840 / (13 + 11);
    printf "polls %d in 20 s: %.1f per s; line bound %.1f per s with 60 data bytes each, %.1f with none\n", p, rate, full, empty;
    printf "data %d bytes: %.0f bytes/s (bound with full responses %.0f bytes/s)\n", b, b / 20, full * 60;
}'
