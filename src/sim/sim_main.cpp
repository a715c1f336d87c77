// tarn-sim: a simulated Tarn module on a pseudo-terminal or a serial device.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "process/stop_signals.h"
#include "serial/port_resolver.h"
#include "serial/port_settings.h"
#include "sim/line_device.h"
#include "sim/network_line.h"
#include "sim/protocol_engine.h"
#include "sim/sample_library.h"
#include "sim/sim_options.h"
#include "sim/sim_server.h"
#include "sim/state_file.h"

namespace {

// Of this type because a signal handler may write it while the main program reads it.
volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

// False on any stat error, not only for a missing file.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// Goes through options, state, signals, line and link before it serves, then undoes the link and
// saves the state. The status is 0 after a stop signal or a planned close, 1 when a step, the line
// or the save fails, and whatever parseSimOptions gives when it ends the run.
int main(int argc, char** argv) {
    using namespace tarn::sim;
    SimOptions options;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (int status = parseSimOptions(args, options, std::cout, std::cerr); status >= 0) {
        return status;
    }
    if (!options.sampleLibrary.empty()) {
        std::string error;
        if (!writeSampleLibrary(options.sampleLibrary, error)) {
            std::cerr << "tarn-sim: " << error << '\n';
            return 1;
        }
        std::cout << options.sampleLibrary << ": a library file of " << kSampleLibrarySize
                  << " bytes, type " << int{kSampleLibraryType} << ", \""
                  << kSampleLibraryDescription << "\"\n";
        return 0;
    }

    ModuleState state;
    std::string error;
    // A missing file is no error: the run starts from the default state, and saveState creates the
    // file at the end.
    if (!options.stateFile.empty() && fileExists(options.stateFile) &&
        !loadState(options.stateFile, state, error)) {
        std::cerr << "tarn-sim: " << error << '\n';
        return 1;
    }
    // After loading, so that options win over the file. parseSimOptions has already refused a slot
    // list that does not parse.
    applyStateOptions(options, state, error);

    // Signals arrive only while the server waits, so none is lost between checks.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    sigset_t waitMask;
    // Has to precede openNetworkLine: the bridge's thread inherits this mask, so the three signals
    // stay blocked there and interrupt the wait in this thread.
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    // Taken out explicitly in case the launching process had them blocked; they would otherwise
    // stay pending during the wait too, and the server could not be stopped by them.
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Saving the state past the file-size limit then fails with EFBIG and is reported; a
    // closed pipe on an output fails its write.
    tarn::ignoreFailingWriteSignals();

    LineDevice line;
    // COM1..COM4 stand for the devices the tools resolve them to (no --comN options here).
    const std::string device =
        options.device.empty()
            ? std::string()
            : tarn::resolvePortDevice(options.device, {}, tarn::SettingsPortAssignments().load());
    bool opened = device.empty()                ? openPseudoTerminal(line, error)
                  : tarn::isNetworkName(device) ? openNetworkLine(device, line, error)
                                                : openSerialDevice(device, line, error);
    if (!opened) {
        std::cerr << "tarn-sim: " << error << '\n';
        return 1;
    }
    if (!options.link.empty()) {
        struct stat st {};
        // lstat looks at the link itself, so one left dangling by an earlier run is replaced too.
        // Anything else of that name is kept, and symlink then fails with EEXIST.
        if (::lstat(options.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            ::unlink(options.link.c_str());
        }
        if (::symlink(line.path.c_str(), options.link.c_str()) != 0) {
            std::cerr << "tarn-sim: cannot make link " << options.link << ": "
                      << std::strerror(errno) << '\n';
            closeLine(line);
            return 1;
        }
    }
    // endl flushes, so a script reading this through a pipe gets the path before serving begins;
    // the link already exists by then.
    std::cout << line.path << std::endl;

    auto log = [&](const std::string& text) {
        if (options.verbose) {
            std::fprintf(stderr, "[%10.3f] %s\n", static_cast<double>(monotonicNs()) / 1e9,
                         text.c_str());
        }
    };

    // The engine keeps references to `state` and the faults, so both must outlive it, and what
    // requests change in `state` is what saveState writes below.
    ProtocolEngine engine(state, options.faults,
                          EngineOptions{options.upperEcho, options.trafficMs});
    engine.setLog(log);
    SimServer server(line.fd, engine,
                     ServerOptions{options.paceBaud, options.streamMs, options.floodBytes});
    server.setLog(log);
    ServeEnd end = server.run(stopRequested, &waitMask);

    // Asked before closeLine, while `line` still holds its bridge.
    const std::string failure = lineFailure(line);
    closeLine(line);
    if (options.stats) {
        std::cerr << "tarn-sim: " << server.charsIn() << " characters in, " << server.charsOut()
                  << " out\n";
        if (server.pacer().paced()) {
            std::fprintf(stderr, "tarn-sim: line idle %.3f s in %llu gaps\n",
                         static_cast<double>(server.pacer().idleNs()) / 1e9,
                         static_cast<unsigned long long>(server.pacer().idleGaps()));
        }
    }
    if (!options.link.empty()) {
        ::unlink(options.link.c_str());
    }
    // A close asked for with --fault is an expected end and leaves 0. The state is saved even
    // after the line failed, and a failed save alone also gives 1.
    int status = 0;
    if (end == ServeEnd::LineClosed) {
        std::cerr << "tarn-sim: line closed by fault\n";
    } else if (end == ServeEnd::LineFailed) {
        std::cerr << "tarn-sim: " << (failure.empty() ? std::string("line failed") : failure)
                  << '\n';
        status = 1;
    }
    if (!options.stateFile.empty() && !saveState(options.stateFile, state, error)) {
        std::cerr << "tarn-sim: " << error << '\n';
        status = 1;
    }
    return status;
}
