#pragma once

// The line tarn-sim serves: a new pseudo-terminal, or a serial device set to 38400 8N1 raw.

#include <memory>
#include <string>

namespace tarn::sim {

class NetworkBridge;

struct LineDevice {
    int fd = -1;       // where the module reads and writes
    int holdFd = -1;   // the pseudo-terminal's far end, held open so the line never hangs up
    std::string path;  // what the tool opens
    // On a device server: what carries the bytes between `fd` and the connection.
    std::shared_ptr<NetworkBridge> bridge;
};

// Opens a pseudo-terminal in raw mode. False with `error` set on failure.
bool openPseudoTerminal(LineDevice& line, std::string& error);
bool openSerialDevice(const std::string& path, LineDevice& line, std::string& error);
void closeLine(LineDevice& line);
// Why a device server's connection ended (empty when it has not, or for another line); ends
// the thread that carries its bytes.
std::string lineFailure(const LineDevice& line);

}  // namespace tarn::sim
