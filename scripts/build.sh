#!/usr/bin/env bash
# Configures (CMakePresets.json, preset "default") and builds into build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake --preset default -B "$BUILD_DIR"
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
