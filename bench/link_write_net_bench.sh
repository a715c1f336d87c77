#!/usr/bin/env bash
# The largest write (64 frames of 8 segments: a 24068-byte download image, as in
# bench/link_write_bench.sh) with tarn-frame into a tarn-sim three ways: on its
# pseudo-terminal directly, and through Debian's ser2net on 127.0.0.1 serving that
# pseudo-terminal as tcp:// and as rfc2217://. Prints each run's wall time and the median
# ratio of each network way to the direct one.
# Usage: bench/link_write_net_bench.sh [BUILD_DIR] [--pace BAUD] [--what frames|all] [--runs N]
#                                      [--chardelay]
#   --pace 38400 (default) paces the simulator like a real line; --pace 0 leaves it unpaced,
#   which shows the network's own cost per frame.
#   ser2net's chardelay (holding what comes from the device for a character time or two, at
#   least 1 ms, before sending it on) is off unless --chardelay: it is the server's cost, not
#   the tool's.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
WHAT=frames
RUNS=3
PACE=38400
CHARDELAY=false
while [ $# -gt 0 ]; do
    case "$1" in
        --chardelay) CHARDELAY=true; shift ;;
        --what) WHAT=$2; shift 2 ;;
        --runs) RUNS=$2; shift 2 ;;
        --pace) PACE=$2; shift 2 ;;
        *) BUILD_DIR=$1; shift ;;
    esac
done
SIM="$BUILD_DIR/src/sim/tarn-sim"
TOOL="$BUILD_DIR/src/cli/tarn-frame"
MAKER="$BUILD_DIR/bench/make_frame_file"
for b in "$SIM" "$TOOL" "$MAKER"; do
    [ -x "$b" ] || { echo "missing $b: build first (scripts/build.sh)" >&2; exit 2; }
done
SER2NET=$(command -v ser2net || echo /usr/sbin/ser2net)
[ -x "$SER2NET" ] || { echo "ser2net missing: run scripts/install-deps.sh" >&2; exit 2; }

WORK=$(mktemp -d)
SIM_PID=
NET_PID=
stop() { if [ -n "$1" ]; then kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
cleanup() { stop "$NET_PID"; stop "$SIM_PID"; rm -rf "$WORK"; }
trap cleanup EXIT

"$MAKER" "$WORK/largest.frm" 64 8
PACE_ARGS=()
[ "$PACE" != 0 ] && PACE_ARGS=(--pace "$PACE")

# A free port on 127.0.0.1, as the system hands one out.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# One write; prints its wall time in seconds.
write_once() {
    local device=$1 status=0
    TIMEFORMAT='%R'
    { time "$TOOL" write "$WORK/largest.frm" --slot 0 --what "$WHAT" --image-dir "$WORK" \
          --device "$device" --yes >"$WORK/tool.out" 2>"$WORK/tool.err"; } 2>"$WORK/time" || status=$?
    [ "$status" -eq 0 ] || { echo "the write over $device failed:" >&2; cat "$WORK/tool.err" >&2; exit 1; }
    cat "$WORK/time"
}

echo "run  pty_s   tcp_s   rfc2217_s  tcp/pty  rfc2217/pty"
for run in $(seq "$RUNS"); do
    "$SIM" "${PACE_ARGS[@]}" >"$WORK/sim.out" 2>"$WORK/sim.err" &
    SIM_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/sim.out" ] && break; sleep 0.05; done
    PTY=$(head -n1 "$WORK/sim.out")
    [ -n "$PTY" ] || { echo "tarn-sim did not start:" >&2; cat "$WORK/sim.err" >&2; exit 1; }
    RAW=$(free_port)
    TEL=$(free_port)
    cat >"$WORK/ser2net.yaml" <<YAML
%YAML 1.1
---
connection: &raw
  accepter: tcp,127.0.0.1,$RAW
  connector: serialdev,$PTY,38400n81,local
  options:
    chardelay: $CHARDELAY
connection: &telnet
  accepter: telnet(rfc2217),tcp,127.0.0.1,$TEL
  connector: serialdev,$PTY,38400n81,local
  options:
    chardelay: $CHARDELAY
YAML
    # -n: in the foreground; -u: no lock files on this run's own pseudo-terminal.
    "$SER2NET" -n -u -c "$WORK/ser2net.yaml" -P "$WORK/ser2net.pid" >"$WORK/ser2net.log" 2>&1 &
    NET_PID=$!
    for _ in $(seq 100); do
        ss -ltn 2>/dev/null | grep -q "127.0.0.1:$TEL " && break
        grep -qi "$(printf '%04X' "$TEL")" /proc/net/tcp && break
        sleep 0.05
    done

    pty=$(write_once "$PTY")
    # ser2net lets the device go a moment after a connection ends.
    sleep 0.3
    tcp=$(write_once "tcp://127.0.0.1:$RAW")
    sleep 0.3
    tel=$(write_once "rfc2217://127.0.0.1:$TEL")
    stop "$NET_PID"; NET_PID=
    stop "$SIM_PID"; SIM_PID=
    awk -v run="$run" -v p="$pty" -v t="$tcp" -v r="$tel" 'BEGIN {
        printf "%3d  %6.3f  %6.3f  %9.3f  %7.4f  %11.4f\n", run, p, t, r, t / p, r / p }' \
        | tee -a "$WORK/results"
done
# Medians of the runs: other load on the machine only ever adds time.
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%s", v[int((NR + 1) / 2)] }'; }
tcp=$(awk '{ print $5 }' "$WORK/results" | median)
tel=$(awk '{ print $6 }' "$WORK/results" | median)
echo "median ratio to the pseudo-terminal: tcp:// $tcp, rfc2217:// $tel (pace ${PACE}, --what $WHAT, chardelay $CHARDELAY)"
