#!/usr/bin/env bash
# Installs, builds and runs the main job: for now, tarn-frame show on a sample frame file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
"$BUILD_DIR/src/cli/tarn-frame" show "$BUILD_DIR/sample.frm"
