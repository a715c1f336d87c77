/*
 * Turns the command line into a SimOptions and later lays the state-changing options over a
 * module's state. CLI11 fills the plain fields and checks their ranges; fault texts and the slot
 * list have their own grammars and are checked after it. The slot list is parsed twice, first on a
 * throwaway state to report errors early, then on the real one once that has been loaded.
 */
#include "sim/sim_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>

#include "version/version.h"

namespace tarn::sim {

namespace {

// `--device ""` (an unset "$DEV") is a usage error instead of meaning "not given".
const CLI::Validator kNonEmpty(
    [](std::string& given) -> std::string {
        // CLI11 takes an empty result as acceptance and any other text as the error message.
        return given.empty() ? "an empty value is no value (is a variable unset?)" : std::string();
    },
    "");

}  // namespace

// CLI11 writes only the options that were given, so the defaults are SimOptions' own initial
// values. After a usage error `o` may be partly filled and is not meant for use.
int parseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::ostream& out,
                    std::ostream& err) {
    CLI::App app{
        "tarn-sim: a simulated Tarn module answering the link protocol on a pseudo-terminal.\n"
        "Prints the device path of the far end as its first line, then serves until SIGINT, "
        "SIGTERM or SIGHUP.",
        "tarn-sim"};
    app.set_version_flag("--version", std::string("tarn-sim ") + kVersion);
    app.add_option("--link", o.link, "Keep a symbolic link at PATH to the pseudo-terminal")
        ->type_name("PATH");
    app.add_option("--device", o.device,
                   "Serve this serial device instead of a pseudo-terminal: a path, a device "
                   "server's tcp://HOST:PORT or rfc2217://HOST:PORT, or COM1..COM4 as the tools "
                   "resolve them ($TARN_COMn, the saved assignment, /dev/ttySn)")
        ->type_name("PATH")
        ->check(kNonEmpty);
    app.add_option("--state", o.stateFile,
                   "Load the module's state from FILE (when it exists) and save it back")
        ->type_name("FILE")
        ->check(kNonEmpty);
    // At 9600 baud, for example, 10 bits take about 1.04 ms. Leaving the option out keeps 0, which
    // means unpaced; the range does not let 0 be given.
    app.add_option("--pace", o.paceBaud,
                   "Give every character its time on a line at BAUD (10 bits per character)")
        ->type_name("BAUD")
        ->check(CLI::Range(50u, 4000000u));
    app.add_flag("--verbose,-v", o.verbose, "Log every request and answer on standard error");
    app.add_flag("--stats", o.stats,
                 "At the end, print the characters taken and sent (and with --pace the time the "
                 "line stood idle) on standard error");
    app.add_flag("--upper-echo", o.upperEcho, "Acknowledge with 'Z'/'Y' instead of 'z'/'y'");
    app.add_option("--slots", o.slotList,
                   "Slots that hold a module, e.g. 0-3,7 or none (default all)")
        ->type_name("LIST");
    app.add_option("--switch", o.modeSwitch, "Mode switch number reported (default 9, online)")
        ->type_name("N")
        ->check(CLI::Range(0, 255));
    app.add_option("--os", o.osDescription, "OS description returned as system information")
        ->type_name("TEXT");
    // The braces hold the value of the bare flag: `--traffic` stores 250, `--traffic=40` stores
    // 40, and without the flag 0 stays, meaning off. A flag takes its value only after '=', so in
    // `--traffic 40` the 40 is a stray argument.
    app.add_flag("--traffic{250}", o.trafficMs,
                 "Feed the receive areas 55/66 with a generated frame every MS (default 250)")
        ->type_name("[=MS]")
        ->check(CLI::Range(1u, 3600000u));
    app.add_flag("--stream{100}", o.streamMs,
                 "Answer nothing; send a generated frame every MS (default 100) for the send "
                 "monitor")
        ->type_name("[=MS]")
        ->check(CLI::Range(1u, 3600000u));
    // The bounds are 64-bit to match floodBytes; shifting a plain int by 40 would overflow.
    app.add_flag("--flood{1000000}", o.floodBytes,
                 "Answer nothing; send generated frames back to back, BYTES in all (default "
                 "1000000), as fast as the line (or --pace) takes them, then stay silent")
        ->type_name("[=BYTES]")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40));
    app.add_option("--fault", o.faultTexts,
                   "Misbehave: KIND[.AREA][#N]:ACTION[=VALUE], repeatable. KIND connect, "
                   "disconnect, cpu, run, stop, write, read, any; N the frame of a transfer (or "
                   "the Nth request); ACTION silent, delay=MS, nak=HH, echo, bcc, noeot, dropeot, "
                   "truncate, inflate[=HH], empty, garbage[=N], close")
        ->type_name("FAULT");
    app.add_option("--sample-lib", o.sampleLibrary,
                   "Write a sample library file (*.lib) to FILE, for Open Lib and tarn-frame "
                   "flash, and exit")
        ->type_name("FILE");

    // CLI11's vector overload takes arguments from the back, so `--device X` must be passed as X,
    // --device.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // The help and version exceptions derive from ParseError, so their handlers have to stand
        // before the general one, or both requests would end as usage errors with status 2.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // Keeps a message of several lines on one line behind the program's name.
        std::replace(what.begin(), what.end(), '\n', ' ');
        err << "tarn-sim: " << what << '\n';
        return 2;
    }
    // Stops at the first text that does not parse; the good ones join the plan in the order given.
    for (const auto& text : o.faultTexts) {
        std::string error;
        auto f = parseFault(text, error);
        if (!f) {
            err << "tarn-sim: " << error << '\n';
            return 2;
        }
        o.faults.add(*f);
    }
    if (!o.slotList.empty()) {
        // The real state is not loaded yet, so a probe takes the slots and is dropped;
        // applyStateOptions parses the same text again.
        ModuleState probe;
        if (!parseSlotList(o.slotList, probe)) {
            err << "tarn-sim: --slots '" << o.slotList
                << "': expected a list such as 0-3,7 or none\n";
            return 2;
        }
    }
    return -1;
}

// Touches only what was given. With 3 in the state file, no --switch leaves 3 and `--switch 0`
// sets 0, which is why "not given" is -1 and not 0.
bool applyStateOptions(const SimOptions& o, ModuleState& state, std::string& error) {
    if (!o.slotList.empty() && !parseSlotList(o.slotList, state)) {
        error = "bad slot list";
        return false;
    }
    if (o.modeSwitch >= 0) {
        // The cast loses nothing, as parsing has limited the number to 0..255.
        state.modeSwitch = static_cast<std::uint8_t>(o.modeSwitch);
    }
    if (!o.osDescription.empty()) {
        state.osDescription = o.osDescription;
    }
    return true;
}

}  // namespace tarn::sim
