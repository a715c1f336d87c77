#!/usr/bin/env bash
# Kill during save: every command that saves a frame file (tarn-frame import, read and
# new --force, and the editor's Save As, driven offscreen by tests' editor_save_driver) is
# killed with SIGKILL at a random moment of its run, RUNS times each. After every kill the
# file must hold exactly its old bytes or exactly the new ones; a temporary file may be left
# beside it only until the next save, which must remove it. Prints the figures and exits
# non-zero on any file that is neither, or any leftover the next save did not clean.
# Usage: scripts/kill_save.sh [BUILD_DIR] [--runs N] [--jobs N]      (default build, 1000, 8)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=1000
JOBS=8
NEEDED=tests/e2e/editor_save_driver
. scripts/soak_setup.sh
DRIVER="$PWD/$BUILD_DIR/$NEEDED"
export DRIVER QT_QPA_PLATFORM=offscreen

# The old file (the sample with station 11) and what each command writes over it.
"$TOOL" new --sample --force "$WORK/sample.frm" >/dev/null
"$TOOL" export "$WORK/sample.frm" -o "$WORK/sample.json" >/dev/null
sed 's/"station": 1,/"station": 11,/' "$WORK/sample.json" >"$WORK/old.json"
"$TOOL" import "$WORK/old.json" -o "$WORK/old.frm" --force >/dev/null
sed 's/"station": 1,/"station": 22,/' "$WORK/sample.json" >"$WORK/new.json"
# The module of the reads holds the sample with station 22.
"$TOOL" import "$WORK/new.json" -o "$WORK/module.frm" --force >/dev/null
mkdir -p "$WORK/module"
"$SIM" --state "$WORK/module/state.json" >"$WORK/module/sim.out" 2>/dev/null &
sim=$!
for _ in $(seq 200); do [ -s "$WORK/module/sim.out" ] && break; sleep 0.02; done
"$TOOL" write "$WORK/module.frm" --slot 0 --what all --device "$(head -n1 "$WORK/module/sim.out")" \
    --yes --image-dir "$WORK/module" >/dev/null 2>&1
kill -TERM "$sim"
wait "$sim" || true

# Becomes COMMAND saving TARGET in DIR (exec: the pid that is killed is the program's).
start_save() {  # COMMAND DIR TARGET
    local command=$1 dir=$2 target=$3
    case "$command" in
        import) exec "$TOOL" import "$WORK/new.json" -o "$target" --force ;;
        new) exec "$TOOL" new "$target" --sample --force ;;
        read) exec "$TOOL" read "$target" --slot 0 --side 232 --what all --device "$(cat "$dir/pty")" --yes ;;
        editor) exec "$DRIVER" "$dir/files" save "$target" 22 ;;
    esac
}
export -f start_save

prepare_dir() {  # COMMAND DIR
    local command=$1 dir=$2
    mkdir -p "$dir/files"
    if [ "$command" = read ]; then
        cp "$WORK/module/state.json" "$dir/state.json"
        "$SIM" --state "$dir/state.json" >"$dir/sim.out" 2>/dev/null &
        echo $! >"$dir/sim.pid"
        for _ in $(seq 200); do [ -s "$dir/sim.out" ] && break; sleep 0.02; done
        head -n1 "$dir/sim.out" >"$dir/pty"
    fi
}
release_dir() {  # DIR
    local dir=$1
    if [ -f "$dir/sim.pid" ]; then
        local sim
        sim=$(cat "$dir/sim.pid")
        kill -TERM "$sim" 2>/dev/null || true
        wait "$sim" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
# A read killed while it held the port leaves the port's lock file (/dev/pts/7 locks as
# /var/lock/LCK..pts_7), empty when it was killed while writing it. Once the run's simulator
# has gone another program may be given that pseudo-terminal; a lock left behind would shut
# it out, so the killed tool's lock goes, together with any ".rmlock" of its removal.
drop_lock() {  # DIR PID
    local name
    name=$(cat "$1/pty")
    local lock="/var/lock/LCK..${name#/dev/}"
    lock=${lock//pts\//pts_}
    local holder
    holder=$(head -n1 "$lock" 2>/dev/null | tr -d ' ') || return 0
    if [ -z "$holder" ] || [ "$holder" = "$2" ]; then
        rm -f "$lock" "$lock".rmlock*
    fi
}
export -f prepare_dir release_dir drop_lock

# One kill: the old file in place, the save started, SIGKILL after DELAY_US microseconds.
kill_case() {  # COMMAND INDEX
    local command=$1 i=$2
    local dir="$WORK/$command-$i"
    prepare_dir "$command" "$dir"
    local target="$dir/line.frm"
    cp "$WORK/old.frm" "$target"
    local span
    span=$(cat "$WORK/$command.us")
    # Anywhere in the run, a little past its usual end too.
    local delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (span * 12 / 10 + 1)))
    (start_save "$command" "$dir" "$target") >/dev/null 2>&1 </dev/null &
    local pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$command" = read ] && drop_lock "$dir" "$pid"
    local outcome
    if cmp -s "$target" "$WORK/old.frm"; then
        outcome=old
    elif cmp -s "$target" "$WORK/$command.new"; then
        outcome=new
    else
        outcome=neither
    fi
    local leftover=no cleaned=-
    if [ -e "$dir/.line.frm.tarn-save" ]; then
        leftover=yes
        # The next save takes it over and leaves nothing beside the file.
        (start_save "$command" "$dir" "$target") >/dev/null 2>&1 </dev/null || true
        cleaned=no
        if [ ! -e "$dir/.line.frm.tarn-save" ] && cmp -s "$target" "$WORK/$command.new"; then
            cleaned=yes
        fi
    fi
    echo "$command $i delay_us=$delay outcome=$outcome leftover=$leftover cleaned=$cleaned"
    release_dir "$dir"
}
export -f kill_case

status=0
for command in import new read editor; do
    # What the save writes, and how long it usually takes.
    dir="$WORK/$command-reference"
    prepare_dir "$command" "$dir"
    cp "$WORK/old.frm" "$dir/line.frm"
    began=$(date +%s%N)
    (start_save "$command" "$dir" "$dir/line.frm") >/dev/null 2>&1 </dev/null
    ended=$(date +%s%N)
    cp "$dir/line.frm" "$WORK/$command.new"
    echo $(((ended - began) / 1000)) >"$WORK/$command.us"
    release_dir "$dir"
    cmp -s "$WORK/$command.new" "$WORK/old.frm" && { echo "$command wrote no new bytes" >&2; exit 1; }

    seq 0 $((RUNS - 1)) | xargs -P "$JOBS" -I{} bash -c "kill_case $command {}" >"$WORK/$command.results"
    awk -v command="$command" -v span="$(cat "$WORK/$command.us")" '
        { for (f = 3; f <= NF; ++f) { split($f, kv, "="); v[kv[1]] = kv[2] } }
        { n++; out[v["outcome"]]++; if (v["leftover"] == "yes") left++;
          if (v["cleaned"] == "no") unclean++ }
        END {
            printf "%-6s (a save takes %d ms): %d kills: old %d, new %d, neither %d; temporary file left %d, not cleaned by the next save %d\n",
                   command, span / 1000, n, out["old"], out["new"], out["neither"], left, unclean
            exit (out["neither"] + unclean > 0) ? 1 : 0
        }' "$WORK/$command.results" || status=1
done
exit "$status"
