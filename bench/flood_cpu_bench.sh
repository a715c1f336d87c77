#!/usr/bin/env bash
# A module that floods the line with NUL bytes and never ends an answer: tarn-frame verify
# against it waits out its 10 s limit and the late answer's 2 s. Measures the tool's processor
# time (user + system) beside its wall time. Target: a small fraction of one core (the reader
# pauses between reads that give only characters to drop, instead of waking for each one).
# The fake module is a pseudo-terminal written as fast as it takes bytes, or (--paced) at
# about 38400 baud.
# Usage: bench/flood_cpu_bench.sh [BUILD_DIR] [--paced]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
MODE=unpaced
while [ $# -gt 0 ]; do
    case "$1" in
        --paced) MODE=paced; shift ;;
        *) BUILD_DIR=$1; shift ;;
    esac
done
TOOL="$BUILD_DIR/src/cli/tarn-frame"
[ -x "$TOOL" ] || { echo "missing $TOOL: build first (scripts/build.sh)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed for the fake module" >&2; exit 2; }

WORK=$(mktemp -d)
FLOOD_PID=
cleanup() {
    if [ -n "$FLOOD_PID" ]; then kill "$FLOOD_PID" 2>/dev/null || true; wait "$FLOOD_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# The fake module: prints its device, then floods until it is killed; what the tool writes
# is read and dropped.
cat >"$WORK/flood.py" <<'EOF'
import os, select, sys, time, tty
paced = sys.argv[1] == "paced"
master, slave = os.openpty()
tty.setraw(slave)
print(os.ttyname(slave), flush=True)
while True:
    try:
        if paced:
            os.write(master, b"\0" * 38)
            time.sleep(0.01)
        else:
            os.write(master, b"\0" * 4096)
        while select.select([master], [], [], 0)[0]:
            os.read(master, 4096)
    except OSError:
        time.sleep(0.001)
EOF
python3 "$WORK/flood.py" "$MODE" >"$WORK/device" &
FLOOD_PID=$!
for _ in $(seq 50); do
    [ -s "$WORK/device" ] && break
    sleep 0.1
done
DEVICE=$(head -n1 "$WORK/device")
"$TOOL" new --sample --force "$WORK/doc.frm" >/dev/null

start=$(date +%s.%N)
/usr/bin/time -f "%U %S" -o "$WORK/cpu" "$TOOL" verify "$WORK/doc.frm" --slot 0 --what basic \
    --device "$DEVICE" --yes >/dev/null 2>"$WORK/err" || true
end=$(date +%s.%N)
read -r user sys < <(tail -n1 "$WORK/cpu")
grep -q "Time Out Error" "$WORK/err" || { echo "expected a time-out:"; cat "$WORK/err"; exit 1; }
awk -v w="$(echo "$end - $start" | bc)" -v u="$user" -v s="$sys" -v m="$MODE" 'BEGIN {
    printf "flood %s: wall %.2f s, processor %.2f s (user %.2f, system %.2f), %.2f %% of one core\n",
        m, w, u + s, u, s, 100 * (u + s) / w }'
