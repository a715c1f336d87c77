#!/usr/bin/env bash
# Installs, builds and runs every test; ctest's summary is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# Offscreen for every test; the *.xcb tests set the xcb platform and bring their own Xvfb.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
