#!/usr/bin/env bash
# Fault soak: many tarn-frame transfers (write and read, every --what, both sides, single CPU
# and CPU A/B) against tarn-sim instances of their own, each under one fault of the
# simulator's (every kind, action and frame position, in turn) or none. Counts crashes, hangs
# past the time limit plus 5 s, exit statuses other than the fault calls for, and files a
# failed read changed; prints the counts and exits non-zero when any is not zero.
# Usage: scripts/soak.sh [BUILD_DIR] [--runs N] [--jobs N]      (default build, 10000, 48)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=10000
JOBS=48
. scripts/soak_setup.sh

# Every fault: kind (with an area for the transfers), action, frame position (or none).
KINDS="connect disconnect cpu stop write write.11 write.22 write.33 write.44 read read.11 read.22 read.33 read.44"
ACTIONS="silent delay=300 delay=10500 nak=DC nak=4B echo bcc noeot dropeot truncate inflate garbage=5 close"
POSITIONS="- 1 2 3 7"
: >"$WORK/faults"
echo "-" >>"$WORK/faults"  # no fault at all
for k in $KINDS; do
    for a in $ACTIONS; do
        for p in $POSITIONS; do
            if [ "$p" = "-" ]; then echo "$k:$a"; else echo "$k#$p:$a"; fi
        done
    done
done >>"$WORK/faults"
FAULTS=$(wc -l <"$WORK/faults")

# One frame file per side, and a module that holds both, for the reads to fetch.
"$TOOL" new --sample --force "$WORK/side232.frm" >/dev/null
"$TOOL" export "$WORK/side232.frm" -o "$WORK/side.json" >/dev/null
sed 's/"channel": 232/"channel": 422/; s/"lineType": "Null Modem"/"lineType": "RS 422"/' \
    "$WORK/side.json" >"$WORK/side422.json"
"$TOOL" import "$WORK/side422.json" -o "$WORK/side422.frm" --force >/dev/null
start_sim() {  # DIR ARGS... ; sets SIM_PID and PTY
    local dir=$1
    shift
    "$SIM" "$@" >"$dir/sim.out" 2>"$dir/sim.log" &
    SIM_PID=$!
    for _ in $(seq 200); do [ -s "$dir/sim.out" ] && break; sleep 0.02; done
    PTY=$(head -n1 "$dir/sim.out")
}
mkdir -p "$WORK/template"
start_sim "$WORK/template" --state "$WORK/template/state.json"
for side in 232 422; do
    "$TOOL" write "$WORK/side$side.frm" --slot 0 --what all --device "$PTY" --yes \
        --image-dir "$WORK/template" >/dev/null 2>&1
done
kill -TERM "$SIM_PID"
wait "$SIM_PID" || true
[ -s "$WORK/template/state.json" ] || { echo "could not prepare the module" >&2; exit 1; }

# What exit status a run must end with, given its fault and whether the simulator applied it.
expected_status() {  # FAULT APPLIED(0/1)
    local fault=$1 applied=$2
    [ "$fault" = "-" ] || [ "$applied" -eq 0 ] && { echo 0; return; }
    local kind=${fault%%[:.#]*} action=${fault#*:}
    # A failed disconnect after the work was done does not fail the command.
    [ "$kind" = disconnect ] && { echo 0; return; }
    case "$action" in
        delay=300) echo 0; return ;;
    esac
    if [ "$kind" = cpu ]; then
        # The CPU selection looks only at its first two characters, ACK and 'v'.
        case "$action" in bcc | noeot | truncate | inflate) echo 0; return ;; esac
    elif [ "$kind" = read ]; then
        # Data responses: a wrong echo letter and a stray character before the EOT are inside
        # a correct BCC and harmless.
        case "$action" in echo | noeot) echo 0; return ;; esac
    else
        # Short acknowledgements have no data to cut or inflate.
        case "$action" in truncate | inflate) echo 0; return ;; esac
    fi
    echo 1
}
export -f expected_status

run_case() {
    local i=$1
    local fault op what side cpu
    fault=$(sed -n "$((i % FAULTS + 1))p" "$WORK/faults")
    local j=$((i / FAULTS))
    op=$([ $((j % 2)) -eq 0 ] && echo write || echo read)
    what=$(echo "basic frames all" | cut -d' ' -f$((j / 2 % 3 + 1)))
    side=$([ $((j / 6 % 2)) -eq 0 ] && echo 232 || echo 422)
    cpu=$(echo "single A B" | cut -d' ' -f$((j / 12 % 3 + 1)))
    # Most runs meet their fault: the transfer it belongs to, on the side and CPU it needs.
    local kind=${fault%%[:#]*}
    case "$kind" in
        write* | stop) op=write ;;
        read*) op=read ;;
        cpu) [ "$cpu" = single ] && cpu=A ;;
    esac
    case "$kind" in
        *.11 | *.33) [ "$what" = frames ] && what=basic ;;
        *.22 | *.44) [ "$what" = basic ] && what=frames ;;
    esac
    case "$kind" in
        *.11 | *.22) side=232 ;;
        *.33 | *.44) side=422 ;;
    esac
    local dir="$WORK/run$i"
    mkdir -p "$dir"
    cp "$WORK/template/state.json" "$dir/state.json"
    local args=(--verbose --state "$dir/state.json")
    [ "$fault" != "-" ] && args+=(--fault "$fault")
    "$SIM" "${args[@]}" >"$dir/sim.out" 2>"$dir/sim.log" &
    local sim=$!
    for _ in $(seq 200); do [ -s "$dir/sim.out" ] && break; sleep 0.02; done
    local pty
    pty=$(head -n1 "$dir/sim.out")

    local cmd
    if [ "$op" = write ]; then
        cmd=(write "$WORK/side$side.frm" --slot 0 --what "$what" --image-dir "$dir")
    else
        cp "$WORK/side232.frm" "$dir/read.frm"
        cmd=(read "$dir/read.frm" --slot 0 --side "$side" --what "$what")
    fi
    local start end status=0
    start=$(date +%s%N)
    # The time limit: two exchanges that time out (10 s and the 2 s a late answer is given
    # each), plus 5 s.
    timeout -s KILL 29 "$TOOL" "${cmd[@]}" --device "$pty" --cpu "$cpu" --yes \
        >"$dir/tool.out" 2>"$dir/tool.err" </dev/null || status=$?
    end=$(date +%s%N)
    kill -TERM "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true

    local applied=0
    grep -q '   fault' "$dir/sim.log" && applied=1
    local want
    want=$(expected_status "$fault" "$applied")
    local verdict=ok
    if [ "$status" -eq 137 ]; then
        verdict=hang
    elif [ "$status" -gt 2 ]; then
        verdict=crash
    elif [ "$status" -ne "$want" ]; then
        verdict=wrong-status
    elif [ "$op" = read ] && [ "$status" -ne 0 ] && ! cmp -s "$dir/read.frm" "$WORK/side232.frm"; then
        verdict=file-changed
    fi
    local ms=$(((end - start) / 1000000))
    echo "$verdict $i op=$op what=$what side=$side cpu=$cpu fault=$fault applied=$applied status=$status want=$want ms=$ms"
    if [ "$verdict" != ok ]; then
        { echo "=== run $i"; cat "$dir/tool.err"; tail -n 30 "$dir/sim.log"; } >>"$WORK/failures.log"
    fi
    rm -rf "$dir"
}
export -f run_case
export FAULTS

echo "soak: $RUNS runs over $FAULTS faults, $JOBS at a time"
began=$(date +%s)
seq 0 $((RUNS - 1)) | xargs -P "$JOBS" -I{} bash -c 'run_case {}' >"$WORK/results"
took=$(($(date +%s) - began))

count() { grep -c "^$1 " "$WORK/results" || true; }
total=$(wc -l <"$WORK/results")
crashes=$(count crash)
hangs=$(count hang)
wrong=$(count wrong-status)
changed=$(count file-changed)
applied=$(grep -c ' applied=1 ' "$WORK/results" || true)
slowest=$(sed -n 's/.* ms=\([0-9]*\)$/\1/p' "$WORK/results" | sort -n | tail -n1)
echo "runs $total in ${took} s (faults applied in $applied), slowest ${slowest} ms"
echo "crashes $crashes, hangs $hangs, wrong exit statuses $wrong, files changed by a failed read $changed"
if [ "$crashes" -ne 0 ] || [ "$hangs" -ne 0 ] || [ "$wrong" -ne 0 ] || [ "$changed" -ne 0 ] ||
    [ "$total" -ne "$RUNS" ]; then
    grep -v '^ok ' "$WORK/results" | head -n 20
    head -n 200 "$WORK/failures.log" 2>/dev/null
    exit 1
fi
