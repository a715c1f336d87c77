#!/usr/bin/env bash
# Writes the largest document (64 frames of 8 segments: a 24068-byte download image) with
# tarn-frame into a tarn-sim paced like a real 38400-baud line, and compares:
#   - the wall time with the line-time lower bound: every character both ways at 3840
#     characters per second (38400 baud, 10 bits per character);
#   - the tool's processor time (user + system) with its wall time.
# Targets: within 2 % of the lower bound, at most 0.5 % processor.
# Usage: bench/link_write_bench.sh [BUILD_DIR] [--what frames|all] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
WHAT=frames
RUNS=3
while [ $# -gt 0 ]; do
    case "$1" in
        --what) WHAT=$2; shift 2 ;;
        --runs) RUNS=$2; shift 2 ;;
        *) BUILD_DIR=$1; shift ;;
    esac
done
SIM="$BUILD_DIR/src/sim/tarn-sim"
TOOL="$BUILD_DIR/src/cli/tarn-frame"
MAKER="$BUILD_DIR/bench/make_frame_file"
for b in "$SIM" "$TOOL" "$MAKER"; do
    [ -x "$b" ] || { echo "missing $b: build first (scripts/build.sh)" >&2; exit 2; }
done

WORK=$(mktemp -d)
SIM_PID=
cleanup() {
    if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

"$MAKER" "$WORK/largest.frm" 64 8

echo "run  wall_s  bound_s  ratio   cpu_s   cpu%   chars"
for run in $(seq "$RUNS"); do
    # The last run's device line must not be taken for this one's: the new simulator's output
    # file is emptied only once it has started.
    rm -f "$WORK/sim.out" "$WORK/sim.err"
    "$SIM" --pace 38400 --stats >"$WORK/sim.out" 2>"$WORK/sim.err" &
    SIM_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/sim.out" ] && break; sleep 0.05; done
    PTY=$(head -n1 "$WORK/sim.out")
    [ -n "$PTY" ] || { echo "tarn-sim gave no device:" >&2; cat "$WORK/sim.err" >&2; exit 1; }

    TIMEFORMAT='%R %U %S'
    status=0
    { time "$TOOL" write "$WORK/largest.frm" --slot 0 --what "$WHAT" --image-dir "$WORK" \
          --device "$PTY" --yes >"$WORK/tool.out" 2>"$WORK/tool.err"; } 2>"$WORK/time" || status=$?
    kill -TERM "$SIM_PID"; wait "$SIM_PID" || true; SIM_PID=

    [ "$status" -eq 0 ] || { echo "the write failed:" >&2; cat "$WORK/tool.err" >&2; exit 1; }
    read -r wall user sys <"$WORK/time"
    chars=$(sed -n 's/^tarn-sim: \([0-9]*\) characters in, \([0-9]*\) out$/\1 \2/p' "$WORK/sim.err")
    read -r cin cout <<<"$chars"
    awk -v run="$run" -v wall="$wall" -v user="$user" -v sys="$sys" -v cin="$cin" -v cout="$cout" 'BEGIN {
        bound = (cin + cout) / 3840.0; cpu = user + sys;
        printf "%3d  %6.3f  %7.3f  %6.4f  %6.3f  %5.2f  %d+%d\n", run, wall, bound, wall / bound, cpu, 100 * cpu / wall, cin, cout }' \
        | tee -a "$WORK/results"
done
# Medians of the runs: other load on the machine only ever adds time.
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%s", v[int((NR + 1) / 2)] }'; }
ratio=$(awk '{ print $4 }' "$WORK/results" | median)
cpu=$(awk '{ print $6 }' "$WORK/results" | median)
echo "median ratio $ratio (target < 1.02), median processor $cpu % (target <= 0.5 %)"
