#!/usr/bin/env bash
# Pictures of the main window on a virtual display (Xvfb): the window as it starts, with its
# Online menu open, with the Monitor menu open and the tip of an item whose window is missing,
# with the widest texts it takes, and beside the Port, Select CPU and About dialogs and the
# online windows: Read, Write (also with the line a failed write leaves), Verify, Change
# Run/Stop, Online Change Mode, System Infomation, Write Library, the Open Lib chooser and the
# working dialog of a transfer.
# Usage: scripts/screenshot.sh [OUT_DIR] (default build/).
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
shoot() {
    xvfb-run -a -s "-screen 0 1280x800x24" "$TOOL" "$OUT_DIR/$1" ${2:+"$2"}
    echo "$OUT_DIR/$1"
}
shoot main-window.png
shoot main-window-menu.png --menu
shoot main-window-missing.png --missing
shoot main-window-filled.png --filled
shoot port-dialog.png --port
shoot port-dialog-assigned.png --port-assigned
shoot select-cpu-dialog.png --cpu
shoot about-box.png --about
shoot read-dialog.png --read
shoot write-dialog.png --write
shoot write-dialog-outcome.png --write-outcome
shoot verify-dialog.png --verify
shoot run-stop-dialog.png --runstop
shoot mode-dialog.png --mode
shoot system-info-dialog.png --sysinfo
shoot write-library-dialog.png --writelib
shoot open-lib-chooser.png --openlib
shoot working-dialog.png --working
