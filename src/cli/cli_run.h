#pragma once

// The command-line tool as a function over streams, so that tests run it like main does.

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tarn {

class PortAssignments;
class SerialDeviceLister;

// What a command needs to report: its streams and the exit status it sets; and what COM1..COM4
// stand for beyond the command's options: the user's assignments and the devices present.
struct CliRun {
    std::ostream& out;
    std::ostream& err;
    int exitCode = 0;
    PortAssignments* assignments = nullptr;
    const SerialDeviceLister* devices = nullptr;
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A transfer was cancelled with Ctrl-C (as a shell reports an interrupted program).
inline constexpr int kExitCancelled = 130;

// Runs tarn-frame with `args` (without the program name); gives the exit status. The COM port
// assignments are the user's settings, the devices the system's.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with the assignments and the devices given.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           PortAssignments& assignments, const SerialDeviceLister& devices);

}  // namespace tarn
