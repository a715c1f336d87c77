#!/usr/bin/env bash
# Stop signal soak: SIGTERM (or --signal HUP / INT) to tarn-frame at a random moment of a
# paced write (tarn-sim paced like a 38400-baud line) and of `monitor send -o` (tarn-sim
# streaming frames), RUNS times each, the signal sent once the program catches it. After
# every run: the exit status (128 + the signal, or 0 when the command ended first), the
# outcome line (a write says what the module holds, a monitor that it was stopped), the
# capture saved with every byte the monitor says it captured, and the port's lock file gone.
# Prints the figures and exits non-zero on any lost capture, lock left or missing line.
# Usage: scripts/stop_signal.sh [BUILD_DIR] [--runs N] [--jobs N] [--signal TERM|HUP|INT]
#        (default build, 200, 8, TERM)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=200
JOBS=8
SIGNAL=TERM
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --signal) SIGNAL=$2; shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done
set -- "${args[@]+"${args[@]}"}"
. scripts/soak_setup.sh
case "$SIGNAL" in
    TERM) SIGNUM=15 ;;
    HUP) SIGNUM=1 ;;
    INT) SIGNUM=2 ;;
    *) echo "--signal: TERM, HUP or INT" >&2; exit 2 ;;
esac
export SIGNAL SIGNUM

"$TOOL" new --sample --force "$WORK/sample.frm" >/dev/null

start_sim() {  # DIR ARGS...
    local dir=$1
    shift
    "$SIM" "$@" >"$dir/sim.out" 2>/dev/null &
    echo $! >"$dir/sim.pid"
    for _ in $(seq 200); do [ -s "$dir/sim.out" ] && break; sleep 0.01; done
    head -n1 "$dir/sim.out" >"$dir/pty"
}
stop_sim() {  # DIR
    local sim
    sim=$(cat "$1/sim.pid")
    kill -TERM "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
}
# Starts the command of OP in DIR in the background; its process id in DIR/tool.pid.
start_tool() {  # OP DIR
    local op=$1 dir=$2 pty
    pty=$(cat "$dir/pty")
    if [ "$op" = write ]; then
        "$TOOL" write "$WORK/sample.frm" --slot 0 --what all --device "$pty" --yes \
            --image-dir "$dir" >"$dir/tool.out" 2>"$dir/tool.err" </dev/null &
    else
        "$TOOL" monitor send --device "$pty" --seconds 30 -o "$dir/tx.bin" \
            >"$dir/tool.out" 2>"$dir/tool.err" </dev/null &
    fi
    echo $! >"$dir/tool.pid"
}
# True once process PID catches signal SIGNUM (its handler is installed).
catches() {  # PID
    local mask
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && [ $(((0x$mask >> (SIGNUM - 1)) & 1)) -eq 1 ]
}
export -f start_sim stop_sim start_tool catches

run_case() {  # OP INDEX
    local op=$1 i=$2
    local dir="$WORK/$op-$i"
    mkdir -p "$dir"
    if [ "$op" = write ]; then
        start_sim "$dir" --pace 38400
    else
        start_sim "$dir" --stream=10
    fi
    local span
    span=$(cat "$WORK/$op.us")
    local delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (span * 11 / 10 + 1)))
    start_tool "$op" "$dir"
    local pid
    pid=$(cat "$dir/tool.pid")
    for _ in $(seq 1000); do catches "$pid" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.002; done
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -s "$SIGNAL" "$pid" 2>/dev/null || true
    local status=0
    wait "$pid" || status=$?
    stop_sim "$dir"
    local pty name lock released=yes
    pty=$(cat "$dir/pty")
    name=${pty#/dev/}
    lock="/var/lock/LCK..${name//\//_}"
    if [ -e "$lock" ] && [ "$(head -n1 "$lock" 2>/dev/null | tr -d ' ')" = "$pid" ]; then
        released=no
    fi
    local line=no capture=-
    if [ "$op" = write ]; then
        # After the signal the write tells what the module holds; a write that ended first
        # says each transfer completed.
        if [ "$status" -eq $((128 + SIGNUM)) ]; then
            grep -q '^tarn-frame: Slot 0, RS-232C side: ' "$dir/tool.err" && line=yes
        elif [ "$status" -eq 0 ]; then
            grep -q '^Transfer Frame Data: Completed\.$' "$dir/tool.err" && line=yes
        fi
    else
        # SIGINT is the monitors' own end (status 0), told by the bytes captured alone.
        local said
        said=$(sed -n 's/^tarn-frame: \([0-9]*\) bytes captured$/\1/p' "$dir/tool.err")
        if grep -q "^tarn-frame: stopped by SIG$SIGNAL\$" "$dir/tool.err" ||
            { [ "$SIGNAL" = INT ] && [ -n "$said" ]; }; then
            line=yes
        fi
        if [ -n "$said" ] && [ -f "$dir/tx.bin" ] && [ "$(stat -c %s "$dir/tx.bin")" -eq "$said" ]; then
            capture=saved
        else
            capture=lost
        fi
    fi
    echo "$op $i delay_us=$delay status=$status line=$line capture=$capture released=$released"
    rm -rf "$dir"
}
export -f run_case

status=0
for op in write monitor; do
    # How long the command runs: a whole write, or a second of the monitor's capture.
    if [ "$op" = write ]; then
        dir="$WORK/reference"
        mkdir -p "$dir"
        start_sim "$dir" --pace 38400
        began=$(date +%s%N)
        start_tool write "$dir"
        wait "$(cat "$dir/tool.pid")"
        ended=$(date +%s%N)
        stop_sim "$dir"
        rm -rf "$dir"
        echo $(((ended - began) / 1000)) >"$WORK/write.us"
    else
        echo 1000000 >"$WORK/monitor.us"
    fi
    seq 0 $((RUNS - 1)) | xargs -P "$JOBS" -I{} bash -c "run_case $op {}" >"$WORK/$op.results"
    want=$((128 + SIGNUM))
    [ "$SIGNAL" = INT ] && [ "$op" = monitor ] && want=0
    awk -v op="$op" -v want="$want" -v sig="SIG$SIGNAL" -v span="$(cat "$WORK/$op.us")" '
        { for (f = 3; f <= NF; ++f) { split($f, kv, "="); v[kv[1]] = kv[2] } }
        { n++; if (v["status"] == want) signalled++; else if (v["status"] == 0) ended++; else other++
          if (v["line"] != "yes") noline++; if (v["capture"] == "lost") lost++
          if (v["released"] != "yes") held++ }
        END {
            printf "%-7s (%d ms a run): %d %s: ended by it %d, ended before it %d, other status %d; outcome line missing %d; captures lost %d; locks left %d\n",
                   op, span / 1000, n, sig, signalled, ended, other, noline, lost, held
            exit (other + noline + lost + held > 0 || n == 0) ? 1 : 0
        }' "$WORK/$op.results" || { grep -Ev 'line=yes capture=(-|saved) released=yes' "$WORK/$op.results" | head -n 20; status=1; }
done
exit "$status"
