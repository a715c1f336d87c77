#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Run as root (or via sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# wireshark-common asks whether non-root users may capture: answered no, never asked.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    cmake ninja-build g++ pkg-config \
    qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libgl-dev libqt6svg6 \
    libgtest-dev libgmock-dev googletest libbenchmark-dev \
    nlohmann-json3-dev libcli11-dev \
    clang libclang-rt-14-dev \
    xvfb xauth \
    scdoc dpkg-dev file desktop-file-utils appstream shared-mime-info \
    wireshark-common tshark libpcap-dev \
    ser2net picocom libtelnet-dev
# clang and libclang-rt-14-dev: the fuzz targets (libFuzzer) and the sanitizer suite.
# xvfb and xauth: the window tests' second run on the xcb platform (xvfb-run) and the
# screenshots. Qt's xcb platform plugin and the libraries it loads come with libqt6gui6.
# scdoc: the manual pages; dpkg-dev and file: the package's shared-library dependencies;
# desktop-file-utils, appstream and shared-mime-info: checking the desktop files.
# wireshark-common: text2pcap, which the monitor tests turn a saved hex dump into packets with.
# tshark: reads the pcap captures with the generated Lua dissector; libpcap-dev: the pcap
# capture export. ser2net: the serial device server the network-port tests talk through.
# libtelnet-dev: the Telnet protocol under the RFC 2217 port to a serial device server.
# picocom: the serial terminal the send monitor's benchmark measures beside the editor.
