#!/usr/bin/env bash
# Unplug soak: tarn-frame writes and reads frames against a tarn-sim paced like a 38400-baud
# line, which closes the line (an adapter pulled out) at frame N of the transfer. For each
# run: the time from the line's end to the tool's exit (target at most 1 s), the tool's
# processor time, its exit status (1) and whether it released the port (no lock file left).
# Prints the figures and exits non-zero when any run misses a target.
# Usage: scripts/unplug.sh [BUILD_DIR] [--runs N] [--jobs N]      (default build, 1000, 8)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=1000
JOBS=8
. scripts/soak_setup.sh

"$TOOL" new --sample --force "$WORK/sample.frm" >/dev/null
# A module that holds the sample (six frames of frame data), for the reads.
mkdir -p "$WORK/module"
"$SIM" --state "$WORK/module/state.json" >"$WORK/module/sim.out" 2>/dev/null &
sim=$!
for _ in $(seq 200); do [ -s "$WORK/module/sim.out" ] && break; sleep 0.02; done
"$TOOL" write "$WORK/sample.frm" --slot 0 --what frames --device "$(head -n1 "$WORK/module/sim.out")" \
    --yes --image-dir "$WORK/module" >/dev/null 2>&1
kill -TERM "$sim"
wait "$sim" || true

run_case() {
    local i=$1
    local dir="$WORK/run$i"
    mkdir -p "$dir"
    local frame=$((i % 6 + 1))
    local op=write kind=write.22
    if [ $((i / 6 % 2)) -eq 1 ]; then
        op=read
        kind=read.22
    fi
    cp "$WORK/module/state.json" "$dir/state.json"
    "$SIM" --pace 38400 --verbose --state "$dir/state.json" --fault "$kind#$frame:close" \
        >"$dir/sim.out" 2>"$dir/sim.log" &
    local sim=$!
    for _ in $(seq 200); do [ -s "$dir/sim.out" ] && break; sleep 0.01; done
    local pty
    pty=$(head -n1 "$dir/sim.out")
    local cmd
    if [ "$op" = write ]; then
        cmd=(write "$WORK/sample.frm" --slot 0 --what frames --image-dir "$dir")
    else
        cmd=(read "$dir/read.frm" --slot 0 --side 232 --what frames)
    fi
    local status=0
    local TIMEFORMAT='%R %U %S'
    # The shell notes its process id and becomes the tool, so the lock can be told apart.
    { time timeout -s KILL 60 bash -c 'echo $$ >"$0/tool.pid"; exec "$@"' "$dir" \
        "$TOOL" "${cmd[@]}" --device "$pty" --yes \
        >"$dir/tool.out" 2>"$dir/tool.err" </dev/null || status=$?; } 2>"$dir/time"
    # The moment the tool ended and the moment the line went, both on the machine's
    # monotonic clock (the simulator logs on it; /proc/uptime counts it in 10 ms steps).
    local tool_end
    tool_end=$(cut -d' ' -f1 /proc/uptime)
    kill -TERM "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    local line_end
    line_end=$(sed -n 's/^\[ *\([0-9.]*\)\] ->  (line closed)$/\1/p' "$dir/sim.log")
    if [ -z "$line_end" ]; then
        # The line never went away (the fault did not come): not an unplug.
        echo "$i op=$op frame=$frame no-unplug"
        rm -rf "$dir"
        return
    fi
    local wall user sys
    read -r wall user sys <"$dir/time"
    # The port's lock file: /dev/pts/7 locks as /var/lock/LCK..pts_7, its first line the
    # locking process. Once the line is gone another run may be given the same pseudo-terminal
    # and lock it: only a lock that still names this run's tool is one it did not release.
    local name=${pty#/dev/}
    local lock="/var/lock/LCK..${name//\//_}"
    local released=yes
    if [ -e "$lock" ] && [ "$(head -n1 "$lock" 2>/dev/null | tr -d ' ')" = "$(cat "$dir/tool.pid")" ]; then
        released=no
    fi
    local exit_ms
    exit_ms=$(awk -v a="$tool_end" -v b="$line_end" 'BEGIN { printf "%d", (a - b) * 1000 }')
    echo "$i op=$op frame=$frame status=$status exit_ms=$exit_ms wall=$wall user=$user sys=$sys released=$released"
    rm -rf "$dir"
}
export -f run_case

echo "unplug: $RUNS runs, $JOBS at a time"
seq 0 $((RUNS - 1)) | xargs -P "$JOBS" -I{} bash -c 'run_case {}' >"$WORK/all"
grep -v ' no-unplug$' "$WORK/all" >"$WORK/results" || true
missed=$(grep -c ' no-unplug$' "$WORK/all" || true)
[ "$missed" -eq 0 ] || echo "runs whose line never closed: $missed" >&2

awk '
    { for (f = 2; f <= NF; ++f) { split($f, kv, "="); v[kv[1]] = kv[2] } }
    { n++; e = v["exit_ms"]; if (e > maxe) maxe = e; sume += e; c = v["user"] + v["sys"]; w = v["wall"];
      sumc += c; sumw += w; if (w > 0 && c / w > maxshare) maxshare = c / w;
      if (e > 1000) slow++; if (v["status"] != 1) wrong++; if (v["released"] != "yes") held++ }
    END {
        printf "runs %d: line end to exit mean %.0f ms, max %d ms (target 1000); over 1 s: %d\n",
               n, sume / n, maxe, slow
        printf "processor time %.1f ms a run, %.1f %% of the runs wall time (highest run %.1f %%; start-up included)\n",
               1000 * sumc / n, 100 * sumc / sumw, 100 * maxshare
        printf "exit status other than 1: %d; port not released: %d\n", wrong, held
        exit (slow + wrong + held > 0 || n == 0) ? 1 : 0
    }' "$WORK/results" || { grep -Ev 'status=1 .*released=yes' "$WORK/results" | head -n 20; exit 1; }
