#!/usr/bin/env bash
# The send monitor's window beside picocom and cat, all three at once on the same kind of
# stream: each listens to its own tarn-sim flooding a pseudo-terminal paced at 38400 baud
# (3840 characters a second, handed over in bursts of 16). The processor time of each
# process (every thread: the window's and its reading thread) is read from
# /proc/PID/task/*/schedstat over the same S seconds, so the machine's load weighs on all
# three alike. picocom writes what it reads to /dev/null, cat too; the window paints it
# (offscreen, or with --xvfb on an X server, Xvfb, whose own time is not counted). At the end
# the window's run reports whether its capture was byte-exact and how far its display lagged.
# Usage: bench/monitor_cpu_bench.sh [BUILD_DIR] [--seconds S] [--runs N] [--xvfb]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
SECONDS_MEASURED=60
RUNS=1
XVFB=0
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) SECONDS_MEASURED=$2; shift 2 ;;
        --runs) RUNS=$2; shift 2 ;;
        --xvfb) XVFB=1; shift ;;
        *) BUILD_DIR=$1; shift ;;
    esac
done
SIM="$BUILD_DIR/src/sim/tarn-sim"
WINDOW="$BUILD_DIR/bench/monitor_send_bench"
for b in "$SIM" "$WINDOW"; do
    [ -x "$b" ] || { echo "missing $b: build first (scripts/build.sh)" >&2; exit 2; }
done
command -v picocom >/dev/null || { echo "picocom is needed (scripts/install-deps.sh)" >&2; exit 2; }
if [ "$XVFB" = 1 ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is needed for --xvfb" >&2; exit 2; }
fi

WORK=$(mktemp -d)
WINDOW_PID=
# Ends what this script started and still runs: its own jobs, and the window's process with
# the simulator it started (when the window did not end by itself).
stop_children() {
    if [ -n "$WINDOW_PID" ] && kill -0 "$WINDOW_PID" 2>/dev/null; then
        local sim
        for sim in $(pgrep -P "$WINDOW_PID"); do kill "$sim" 2>/dev/null || true; done
        kill "$WINDOW_PID" 2>/dev/null || true
    fi
    WINDOW_PID=
    local p
    for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
cleanup() {
    stop_children
    rm -rf "$WORK"
}
trap cleanup EXIT

# Nanoseconds a process has run, all its threads.
cpu_ns() {
    local total=0 f run
    for f in /proc/"$1"/task/*/schedstat; do
        read -r run _ <"$f" 2>/dev/null || continue
        total=$((total + run))
    done
    echo "$total"
}

# Starts a paced flood of $2 bytes; its device path goes to $WORK/$1.dev.
start_sim() {
    "$SIM" --flood="$2" --pace 38400 >"$WORK/$1.dev" 2>"$WORK/$1.sim.err" &
    for _ in $(seq 100); do [ -s "$WORK/$1.dev" ] && break; sleep 0.1; done
    [ -s "$WORK/$1.dev" ] || { echo "tarn-sim did not start" >&2; exit 1; }
}

run_once() {
    # The window's run ends once its buffer is full: a little after the measured seconds.
    local window_bytes=$(((SECONDS_MEASURED + 4) * 3840))
    local flood=$(((SECONDS_MEASURED + 30) * 3840))
    start_sim cat "$flood"
    start_sim picocom "$flood"
    cat "$(head -1 "$WORK/cat.dev")" >/dev/null 2>"$WORK/cat.err" &
    local cat_pid=$!
    # In a session of its own: picocom sends the signal that ends it on to its whole process
    # group.
    setsid picocom --quiet --nolock --exit-after 5000 --baud 38400 \
        "$(head -1 "$WORK/picocom.dev")" </dev/null >/dev/null 2>"$WORK/picocom.err" &
    local picocom_pid=$!
    local launcher=()
    if [ "$XVFB" = 1 ]; then
        launcher=(xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb)
    else
        launcher=(env QT_QPA_PLATFORM=offscreen)
    fi
    "${launcher[@]}" "$WINDOW" --plain "$SIM" "$window_bytes" 38400 >"$WORK/window.out" \
        2>"$WORK/window.err" &
    for _ in $(seq 300); do grep -q '^capturing' "$WORK/window.out" 2>/dev/null && break; sleep 0.1; done
    grep -q '^capturing' "$WORK/window.out" || { echo "the window did not start" >&2; cat "$WORK/window.err" >&2; exit 1; }
    local window_pid
    window_pid=$(pgrep -n -f "^$WINDOW --plain") || { echo "no window process" >&2; exit 1; }
    WINDOW_PID=$window_pid
    sleep 1
    local c0 p0 w0 t0 c1 p1 w1 t1
    c0=$(cpu_ns "$cat_pid"); p0=$(cpu_ns "$picocom_pid"); w0=$(cpu_ns "$window_pid")
    t0=$(date +%s%N)
    sleep "$SECONDS_MEASURED"
    c1=$(cpu_ns "$cat_pid"); p1=$(cpu_ns "$picocom_pid"); w1=$(cpu_ns "$window_pid")
    t1=$(date +%s%N)
    # The window's run ends by itself once its buffer is full.
    for _ in $(seq 200); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.1; done
    awk -v c=$((c1 - c0)) -v p=$((p1 - p0)) -v w=$((w1 - w0)) -v t=$((t1 - t0)) \
        -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
        printf "%.0f s, load %s: cat %.3f %%, picocom %.3f %%, window %.3f %% of one core; window/cat %.2f, window/picocom %.2f\n",
            t / 1e9, load, 100 * c / t, 100 * p / t, 100 * w / t, w / c, w / p;
    }'
    sed -n 's/^\(baud .*\)/  window: \1/p; s/^\(paints .*\)/  window: \1/p' "$WORK/window.out"
    stop_children
    rm -rf "${WORK:?}"/*
}

echo "== send monitor window ($([ "$XVFB" = 1 ] && echo Xvfb || echo offscreen)) beside picocom and cat, 38400 baud, ${SECONDS_MEASURED} s"
for _ in $(seq "$RUNS"); do
    run_once
done
