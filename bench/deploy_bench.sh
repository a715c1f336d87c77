#!/usr/bin/env bash
# Deploys three racks at once with one tarn-frame command: three tarn-sim paced like real
# 38400-baud lines, 8 slots each, every slot the largest document (64 frames of 8 segments)
# unless --frames/--segments say less. Each rack's line-time lower bound is every character
# that went over its line, both ways, at 3840 characters per second; the racks run at the
# same time, so the command can take no less than the longest of them. Prints the wall time
# against that bound, the bound of the three run one after another, the tool's processor
# time, and the time the longest rack's line stood idle between its first character and its
# last (turnarounds: the tool's, the pseudo-terminal's and the simulator's wake-ups).
# Target: wall at most 1.01 times the longest rack's bound.
# Usage: bench/deploy_bench.sh [BUILD_DIR] [--racks N] [--slots N] [--frames N] [--segments N]
#                              [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
RACKS=3
SLOTS=8
FRAMES=64
SEGMENTS=8
RUNS=1
while [ $# -gt 0 ]; do
    case "$1" in
        --racks) RACKS=$2; shift 2 ;;
        --slots) SLOTS=$2; shift 2 ;;
        --frames) FRAMES=$2; shift 2 ;;
        --segments) SEGMENTS=$2; shift 2 ;;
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
SIM_PIDS=()
cleanup() {
    for pid in "${SIM_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

"$MAKER" "$WORK/rack.frm" "$FRAMES" "$SEGMENTS"
{
    echo '{"slots": ['
    sep=
    for r in $(seq "$RACKS"); do
        for s in $(seq 0 $((SLOTS - 1))); do
            printf '%s{"slot": %d, "file": "rack.frm", "port": "%s", "run": true}\n' \
                "$sep" "$s" "$WORK/rack$r"
            sep=,
        done
    done
    echo ']}'
} >"$WORK/plant.json"

echo "run  wall_s  longest_s  ratio   serial_s  cpu_s   cpu%   idle_s  gaps"
for run in $(seq "$RUNS"); do
    SIM_PIDS=()
    for r in $(seq "$RACKS"); do
        "$SIM" --pace 38400 --stats --link "$WORK/rack$r" >"$WORK/sim$r.out" 2>"$WORK/sim$r.err" &
        SIM_PIDS+=($!)
    done
    for r in $(seq "$RACKS"); do
        for _ in $(seq 100); do [ -s "$WORK/sim$r.out" ] && break; sleep 0.05; done
    done

    TIMEFORMAT='%R %U %S'
    status=0
    { time "$TOOL" deploy "$WORK/plant.json" --image-dir "$WORK" --yes \
          >"$WORK/tool.out" 2>"$WORK/tool.err"; } 2>"$WORK/time" || status=$?
    for pid in "${SIM_PIDS[@]}"; do
        kill -TERM "$pid"
        wait "$pid" || true
    done
    SIM_PIDS=()

    [ "$status" -eq 0 ] || { echo "the deploy failed:" >&2; cat "$WORK/tool.err" "$WORK/tool.out" >&2; exit 1; }
    read -r wall user sys <"$WORK/time"
    bounds=
    idles=
    for r in $(seq "$RACKS"); do
        chars=$(sed -n 's/^tarn-sim: \([0-9]*\) characters in, \([0-9]*\) out$/\1 \2/p' "$WORK/sim$r.err")
        read -r cin cout <<<"$chars"
        bounds="$bounds $(awk -v i="$cin" -v o="$cout" 'BEGIN { printf "%.3f", (i + o) / 3840.0 }')"
        idles="$idles $(sed -n 's/^tarn-sim: line idle \([0-9.]*\) s in \([0-9]*\) gaps$/\1:\2/p' "$WORK/sim$r.err")"
    done
    awk -v run="$run" -v wall="$wall" -v user="$user" -v sys="$sys" -v bounds="$bounds" \
        -v idles="$idles" 'BEGIN {
        n = split(bounds, b, " "); split(idles, d, " "); longest = 0; serial = 0; at = 1;
        for (i = 1; i <= n; i++) { serial += b[i]; if (b[i] > longest) { longest = b[i]; at = i } }
        split(d[at], idle, ":");
        cpu = user + sys;
        printf "%3d  %6.2f  %9.2f  %6.4f  %8.2f  %6.2f  %5.2f  %6.3f  %5d\n", run, wall, longest,
            wall / longest, serial, cpu, 100 * cpu / wall, idle[1], idle[2] }' \
        | tee -a "$WORK/results"
done
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%s", v[int((NR + 1) / 2)] }'; }
ratio=$(awk '{ print $4 }' "$WORK/results" | median)
echo "median ratio $ratio (target <= 1.01): $RACKS racks of $SLOTS slots, $FRAMES frames of $SEGMENTS segments each"
