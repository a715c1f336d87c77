// Opens a device through QSerialLinkPort as another program would: prints "opened" or the
// open failure, and exits 0 or 1. With HOLD_MS it keeps the device open that long first, with
// "input" until its standard input ends; with --lock-dir it keeps its lock file in DIR instead
// of the system's lock directory.
// Usage: serial_open_probe [--lock-dir DIR] DEVICE [HOLD_MS|input]

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "serial/link_port.h"
#include "serial/qserial_link_port.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tarn::QSerialLinkPort port;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--lock-dir") {
        port.useLockDirectory(argv[2]);
        first = 3;
    }
    if (argc <= first) {
        std::fputs("usage: serial_open_probe [--lock-dir DIR] DEVICE [HOLD_MS|input]\n", stderr);
        return 2;
    }
    if (!port.open(argv[first], tarn::kLinkReceiveQueue, tarn::kLinkTransmitQueue)) {
        std::fputs(port.openFailure().c_str(), stdout);
        return 1;
    }
    std::puts("opened");
    std::fflush(stdout);
    if (argc > first + 1 && std::string(argv[first + 1]) == "input") {
        while (std::fgetc(stdin) != EOF) {
        }
    } else if (argc > first + 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[first + 1])));
    }
    port.close();
    return 0;
}
