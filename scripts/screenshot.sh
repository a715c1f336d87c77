#!/usr/bin/env bash
# Pictures of the main window on a virtual display (Xvfb): the window as it starts, with its
# Online menu open, with its File menu open, with the widest texts it takes, with the
# caption's "modified" marker, with the summary of a deleted frame, and beside the Port,
# Select CPU and About dialogs, the segment editor filled in (with its layout strip and a
# warning, and with the message OK gives for a bad constant, its second line saying what a
# constant may be), the BCC Setting dialog, the two monitor setup dialogs, the monitor window
# after a capture (live in hex, a page in View, each with its page count, and only the pieces
# that are not the document's frames, a near frame's fields shown) and the online
# windows: Read, Write (also with the line a failed write leaves), Verify, Change Run/Stop,
# Online Change Mode, System Infomation, Write Library (also with the question before a flash
# write), the Open Lib chooser and the working dialog of a transfer.
# Usage: scripts/screenshot.sh [OUT_DIR] (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT_DIR=${1:-$BUILD_DIR}
mkdir -p "$OUT_DIR"
TOOL="$BUILD_DIR/src/tools/tarn-editor-screenshot"
if [ ! -x "$TOOL" ]; then
    scripts/build.sh
fi
export QT_QPA_PLATFORM=xcb
shoot() {
    xvfb-run -a -s "-screen 0 1280x800x24" "$TOOL" "$OUT_DIR/$1" ${2:+"$2"}
    echo "$OUT_DIR/$1"
}
# The caption needs a title bar: the picture with the "modified" marker runs under a window
# manager (twm) when one is installed.
shoot_framed() {
    if ! command -v twm >/dev/null; then
        echo "$OUT_DIR/$1: skipped (no twm to draw the title bar)"
        return
    fi
    local rc
    rc=$(mktemp)
    # The X server's own "fixed" font: twm stops when a font it asks for is missing.
    printf '%s\n' 'UsePPosition "on"' RandomPlacement NoGrabServer 'TitleFont "fixed"' \
        'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$rc"
    xvfb-run -a -s "-screen 0 1280x800x24" \
        sh -c 'twm -f "$1" >/dev/null 2>&1 & sleep 1; shift; exec "$@"' sh "$rc" \
        "$TOOL" "$OUT_DIR/$1" ${2:+"$2"}
    rm -f "$rc"
    echo "$OUT_DIR/$1"
}
shoot main-window.png
shoot_framed main-window-modified.png --modified
shoot main-window-menu.png --menu
shoot main-window-file-menu.png --file-menu
shoot main-window-filled.png --filled
shoot main-window-deleted-frame.png --deleted-frame
shoot port-dialog.png --port
shoot port-dialog-assigned.png --port-assigned
shoot port-dialog-address.png --port-address
shoot select-cpu-dialog.png --cpu
shoot about-box.png --about
shoot segment-editor.png --editor
shoot segment-editor-validation.png --validation
shoot bcc-dialog.png --bcc
shoot monitor-gate-dialog.png --monitor-gate
shoot monitor-parameter-dialog.png --monitor-params
shoot monitor-window-live.png --monitor-live
shoot monitor-window-view.png --monitor-view
shoot monitor-window-frames.png --monitor-frames
shoot read-dialog.png --read
shoot write-dialog.png --write
shoot write-dialog-outcome.png --write-outcome
shoot verify-dialog.png --verify
shoot run-stop-dialog.png --runstop
shoot mode-dialog.png --mode
shoot system-info-dialog.png --sysinfo
shoot write-library-dialog.png --writelib
shoot flash-question.png --flash-question
shoot open-lib-chooser.png --openlib
shoot working-dialog.png --working
