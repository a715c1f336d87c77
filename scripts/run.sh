#!/usr/bin/env bash
# Installs, builds and starts the editor tarn-frame-editor. When tarn-sim is built, a
# simulated module is started first and the editor's COM1 is its pseudo-terminal, so
# Online > Connect has a module to talk to. Without a display the editor runs on Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --if-missing
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
EDITOR_BIN="$BUILD_DIR/src/app/tarn-frame-editor"
SIM_BIN="$BUILD_DIR/src/sim/tarn-sim"

args=()
if [ -x "$SIM_BIN" ]; then
    RUN_DIR=$(mktemp -d)
    trap 'kill "$SIM_PID" 2>/dev/null || true; rm -rf "$RUN_DIR"' EXIT
    # The module keeps what was written into it between runs; its receive areas carry
    # generated frames so the receive monitor has something to show.
    "$SIM_BIN" --link "$RUN_DIR/com1" --state "$BUILD_DIR/tarn-sim-state.json" --traffic \
        >"$RUN_DIR/sim.out" 2>"$RUN_DIR/sim.err" &
    SIM_PID=$!
    for _ in $(seq 50); do
        [ -e "$RUN_DIR/com1" ] && break
        sleep 0.1
    done
    if [ -e "$RUN_DIR/com1" ]; then
        args+=(--com1 "$RUN_DIR/com1")
        echo "tarn-sim serves COM1 at $(readlink "$RUN_DIR/com1")" >&2
    else
        echo "tarn-sim did not start; COM1 stays /dev/ttyS0" >&2
        cat "$RUN_DIR/sim.err" >&2 || true
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running the editor on a virtual one (xvfb-run); close it with Ctrl-C." >&2
    xvfb-run -a "$EDITOR_BIN" "${args[@]}"
else
    "$EDITOR_BIN" "${args[@]}"
fi
