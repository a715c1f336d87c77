#!/usr/bin/env bash
# Pictures of the main window on a virtual display (Xvfb): the window as it starts, and the
# window with its Online menu open. Usage: scripts/screenshot.sh [OUT_DIR] (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT_DIR=${1:-$BUILD_DIR}
mkdir -p "$OUT_DIR"
TOOL="$BUILD_DIR/src/app/tarn-editor-screenshot"
if [ ! -x "$TOOL" ]; then
    scripts/build.sh
fi
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1024x768x24" "$TOOL" "$OUT_DIR/main-window.png"
xvfb-run -a -s "-screen 0 1024x768x24" "$TOOL" "$OUT_DIR/main-window-menu.png" --menu
echo "$OUT_DIR/main-window.png"
echo "$OUT_DIR/main-window-menu.png"
