// Opens a device through QSerialLinkPort as another program would: prints "opened" or the
// open failure, and exits 0 or 1. With HOLD_MS it keeps the device open that long first.
// Usage: serial_open_probe DEVICE [HOLD_MS]

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "serial/link_port.h"
#include "serial/qserial_link_port.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: serial_open_probe DEVICE [HOLD_MS]\n", stderr);
        return 2;
    }
    tarn::QSerialLinkPort port;
    if (!port.open(argv[1], tarn::kLinkReceiveQueue, tarn::kLinkTransmitQueue)) {
        std::fputs(port.openFailure().c_str(), stdout);
        return 1;
    }
    std::puts("opened");
    std::fflush(stdout);
    if (argc > 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
    }
    port.close();
    return 0;
}
