#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Run as root (or via sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    cmake ninja-build g++ pkg-config \
    qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libgl-dev libqt6svg6 \
    libgtest-dev libgmock-dev googletest libbenchmark-dev \
    nlohmann-json3-dev libcli11-dev \
    clang libclang-rt-14-dev \
    xvfb xauth
