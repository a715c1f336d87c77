#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Run as root (or via sudo).
# With --if-missing it first asks dpkg and does nothing (needing no root) when every one of
# them is installed already; scripts/test.sh and scripts/run.sh call it so.
set -euo pipefail
PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libgl-dev libqt6svg6
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    nlohmann-json3-dev libcli11-dev
    clang libclang-rt-14-dev
    xvfb xauth
    scdoc dpkg-dev file desktop-file-utils appstream shared-mime-info
    wireshark-common tshark libpcap-dev
    ser2net picocom libtelnet-dev
    git
)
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
# git: the test that shows a frame file's changes through git diff with tarn-frame show.

# The packages of the list that are not installed. A name that an installed package provides
# counts as installed (libqt6serialport6-dev is provided by qt6-serialport-dev).
missing_packages() {
    local provided status p
    provided=$(dpkg-query -W -f='${db:Status-Status} ${Provides}\n' 2>/dev/null |
        sed -n 's/^installed //p' | tr ',' '\n' | sed 's/ *(.*)//; s/^ *//; s/:any$//')
    for p in "${PACKAGES[@]}"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
        if [ "$status" != installed ] && ! grep -qxF "$p" <<<"$provided"; then
            echo "$p"
        fi
    done
}

if [ "${1:-}" = "--if-missing" ]; then
    missing=$(missing_packages | tr '\n' ' ')
    if [ -z "$missing" ]; then
        echo "install-deps: every package is installed"
        exit 0
    fi
    echo "install-deps: installing, missing: $missing"
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# wireshark-common asks whether non-root users may capture: answered no, never asked.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
