#include "cli/online_session.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <map>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/online_ui.h"
#include "link/connection.h"
#include "link/exchange_question.h"
#include "link/link_context.h"
#include "process/stop_signals.h"
#include "serial/clock.h"
#include "serial/com_option_help.h"
#include "serial/com_port.h"
#include "serial/link_port_factory.h"
#include "state/program_state.h"

namespace tarn {

void addLinkOptions(CLI::App& sub, LinkOptions& o) {
    addComPortOption(sub, o.port, "COM1, COM2, COM3 or COM4");
    nonEmpty(sub.add_option("--device", o.device,
                            "device to use for the port: a path (e.g. /dev/ttyUSB0) or a device "
                            "server's tcp://HOST:PORT or rfc2217://HOST:PORT"))
        ->type_name("PATH");
    for (int i = 0; i < kComPortCount; ++i) {
        nonEmpty(sub.add_option("--" + comOptionName(i), o.com[static_cast<std::size_t>(i)],
                                comOptionHelp(i, ComOptionHelp::Command)))
            ->type_name("PATH");
    }
    sub.add_option("--cpu", o.cpu, "single, A or B (CPU of a redundant controller)")
        ->check(CLI::IsMember({"single", "A", "B"}, CLI::ignore_case))
        ->capture_default_str();
    sub.add_flag("-y,--yes", o.yes, "answer the questions yes");
}

int commandComPort(const LinkOptions& o, int fallback) {
    return comPortGiven(o.port, fallback);
}

bool errIsTerminal(const CliRun& run) {
    // Compares addresses, so a run whose err is another stream does not count as a terminal even
    // when the process's standard error is one.
    return &run.err == &std::cerr && isatty(STDERR_FILENO);
}

bool confirmedUpFront(CliRun& run, OnlineUi& ui, const LinkOptions& o, const Question& question,
                      bool coversTheRest) {
    if (o.yes) {
        return true;
    }
    if (run.input.terminal && run.input.in != nullptr) {
        // A stop signal while the question waits leaves it with a word (and a command that
        // holds its own keeps the record for what comes after).
        StopSignals whileAsking;
        if (ui.prompt(question, *run.input.in)) {
            if (coversTheRest) {
                ui.setAnswerYes(true);
            }
            return true;
        }
        if (const int signal = StopSignals::caught(); signal != 0) {
            // The question was left by a stop signal while it waited for its answer.
            run.err << cancelledLine(signal) << ", nothing sent\n";
            run.exitCode = signalExitStatus(signal);
            return false;
        }
        run.err << "tarn-frame: not confirmed, nothing sent\n";
        run.exitCode = kExitFailed;
        return false;
    }
    // Without a terminal a question is answered as --yes says: here it is refused.
    if (ask(ui, question)) {
        return true;
    }
    run.err << "tarn-frame: not confirmed, nothing sent (give --yes to answer yes)\n";
    run.exitCode = kExitFailed;
    return false;
}

int cpuModeOf(const LinkOptions& o) {
    if (o.cpu == "A" || o.cpu == "a") {
        return 1;
    }
    if (o.cpu == "B" || o.cpu == "b") {
        return 2;
    }
    return 0;
}

std::unique_ptr<LinkPort> commandPort(const CliRun& run, const LinkOptions& o, int comPort) {
    PortOverrides overrides = o.com;
    if (!o.device.empty()) {
        overrides[static_cast<std::size_t>(comPort)] = o.device;
    }
    return std::make_unique<NamedLinkPort>(PortSetup{overrides, run.assignments, run.devices});
}

int runOnline(CliRun& run, OnlineUi& ui, ProgramState& state, const LinkOptions& o, int comPort,
              const std::function<bool(LinkContext&)>& exchange) {
    // From here on a stop signal ends the command the way Cancel would: the exchange winds
    // down, the module is told goodbye, the port and its lock are released. One that came
    // before (the command holds its own) leaves the port unopened.
    StopSignals stopSignals;
    if (const int signal = StopSignals::caught(); signal != 0) {
        run.err << cancelledLine(signal) << '\n';
        return signalExitStatus(signal);
    }
    const std::unique_ptr<LinkPort> owned = commandPort(run, o, comPort);
    LinkPort& port = *owned;
    SteadyClock steady;
    Clock& clock = run.clock != nullptr ? *run.clock : steady;
    // The state outlives this port and clock: it must not point at them on any way out.
    struct Attached {
        ProgramState& state;
        Attached(ProgramState& s, LinkPort& port, Clock& clock) : state(s) {
            state.linkPort = &port;
            state.clock = &clock;
        }
        ~Attached() {
            state.linkPort = nullptr;
            state.clock = nullptr;
        }
    } attached(state, port, clock);
    LinkContext ctx(port, clock, ui, state.linkBusy);
    state.comPort = comPort;
    state.cpuMode = cpuModeOf(o);
    if (!connectLink(ctx, state.comPort, state.cpuMode)) {
        const int signal = StopSignals::caught();
        return signal != 0 ? signalExitStatus(signal) : kExitFailed;
    }
    // A signal that came while connecting leaves the module as it was.
    const bool skipped = StopSignals::caught() != 0;
    const bool ok = !skipped && exchange(ctx);
    disconnectLink(ctx);
    if (const int signal = StopSignals::caught(); signal != 0) {
        if (skipped || ui.cancelled()) {
            run.err << cancelledLine(signal) << '\n';
        } else {
            // Nothing was left to cut short: without a word the command would seem cut.
            run.err << "tarn-frame: " << signalName(signal) << " came after the exchange had "
                    << (ok ? "ended" : "failed") << '\n';
        }
        return signalExitStatus(signal);
    }
    return ok ? kExitOk : kExitFailed;
}

std::string cancelledLine(int signal) {
    return signal == SIGINT ? "tarn-frame: cancelled"
                            : "tarn-frame: cancelled by " + signalName(signal);
}

}  // namespace tarn
