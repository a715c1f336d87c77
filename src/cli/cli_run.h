#pragma once

// Running a set of tarn-frame commands as a function over streams, so that tests run them
// like main does.

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tarn {

class Clock;
class PortAssignments;
class SerialDeviceLister;

// Where a question before connecting can be answered: the tool's standard input when it is a
// terminal. Without one a question is refused unless --yes answers it.
struct CliInput {
    std::istream* in = nullptr;
    bool terminal = false;
};

// What a command needs to report: its streams and the exit status it sets; and what COM1..COM4
// stand for beyond the command's options: the user's assignments and the devices present. The
// link's time is `clock`'s (none: the machine's monotonic clock).
struct CliRun {
    std::ostream& out;
    std::ostream& err;
    int exitCode = 0;
    PortAssignments* assignments = nullptr;
    const SerialDeviceLister* devices = nullptr;
    CliInput input;
    Clock* clock = nullptr;
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A transfer was cancelled with Ctrl-C (as a shell reports an interrupted program); SIGTERM
// and SIGHUP give 128 + their number likewise (process/stop_signals.h).
inline constexpr int kExitCancelled = 130;

// Registers a group of commands (addFileCommands and the like) on the tool.
using CommandSet = void (*)(CLI::App& app, CliRun& run);

// Runs a tarn-frame that knows the commands `commands` registers with `args` (without the
// program name); gives the exit status. `assignments` and `devices` are what the online
// commands resolve COM1..COM4 with (none for a tool without them).
int runCommands(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                CommandSet commands, PortAssignments* assignments = nullptr,
                const SerialDeviceLister* devices = nullptr, const CliInput& input = {},
                Clock* clock = nullptr);

}  // namespace tarn
