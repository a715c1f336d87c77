#pragma once

// The line tarn-sim serves: a new pseudo-terminal, or a serial device set to 38400 8N1 raw.

#include <string>

namespace tarn::sim {

struct LineDevice {
    int fd = -1;       // where the module reads and writes
    int holdFd = -1;   // the pseudo-terminal's far end, held open so the line never hangs up
    std::string path;  // what the tool opens
};

// Opens a pseudo-terminal in raw mode. False with `error` set on failure.
bool openPseudoTerminal(LineDevice& line, std::string& error);
bool openSerialDevice(const std::string& path, LineDevice& line, std::string& error);
void closeLine(LineDevice& line);

}  // namespace tarn::sim
