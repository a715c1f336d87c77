/*
 * Lists the serial devices and what each of COM1..COM4 resolves to, after first changing the saved
 * assignments when asked. The parsed options are turned into one array of optional changes, which
 * is checked as a whole, handed to the store in a single assign() call and then reported as JSON
 * or as text. The saved ports are loaded again after that call, so the listing shows the new
 * state. The per-port arrays use index 0 for COM1 up to 3 for COM4. Problems go to run.err and the
 * outcome to run.exitCode.
 */
#include "cli/ports_command.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/json_output.h"
#include "cli/terminal_text.h"
#include "serial/com_option_help.h"
#include "serial/port_address.h"
#include "serial/port_assignments.h"
#include "serial/port_selection.h"

namespace tarn {

namespace {

struct PortsOptions {
    std::vector<std::string> set;    // COMn PATH, COMn PATH, ...
    std::vector<std::string> unset;  // COMn, ...
    // Devices given for this run only: they take part in the resolution that is printed, but are
    // not put into the changes that are stored.
    PortOverrides com;
    bool json = false;
};

// A holder pid of 0 or less becomes null, so a reader of the JSON does not take it for a process.
JsonResult devicesJson(const std::vector<SerialDevice>& devices) {
    JsonResult list = JsonResult::array();
    for (const SerialDevice& d : devices) {
        list.push_back(
            {{"path", d.path},
             {"description", d.description},
             {"manufacturer", d.manufacturer},
             {"serialNumber", d.serialNumber},
             {"stableLink", textOrNull(d.stableLink)},
             {"inUse", d.inUse},
             {"holderPid", d.holderPid > 0 ? JsonResult(d.holderPid) : JsonResult(nullptr)},
             {"holderName", textOrNull(d.holderName)}});
    }
    return list;
}

// Whether an assigned device is there now; a removal or a device server's address has no
// answer (the words then say nothing either).
std::optional<bool> assignedDevicePresent(const std::string& assigned) {
    // The empty string is how changesOf() marks a removal.
    if (assigned.empty() || isNetworkName(assigned)) {
        return std::nullopt;
    }
    // Only existence is tested and nothing is opened. A link counts as present only while its
    // target exists, so a by-id name whose device is unplugged gives false.
    return QFileInfo::exists(qpath(assigned));
}

// The saved assignment is given beside the resolved device, so it can still be seen when an option
// or the environment overrides it.
JsonResult comPortsJson(const PortOverrides& overrides, const SavedPorts& saved) {
    JsonResult list = JsonResult::array();
    for (int i = 0; i < kComPortCount; ++i) {
        const ResolvedPort r = resolveComPortSource(i, overrides, saved);
        list.push_back({{"name", std::string(comPortName(i))},
                        {"device", r.device},
                        {"source", std::string(portSourceWord(r.source))},
                        {"detail", sourceDetail(i, r)},
                        {"saved", textOrNull(saved[static_cast<std::size_t>(i)])}});
    }
    return list;
}

// 0..3 for COM1..COM4 in any case, else -1.
int comOf(std::string name) {
    for (char& c : name) {
        // toupper() is undefined for a negative value, which a plain char above 0x7F can be, hence
        // the cast to unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return comPortIndex(name);
}

// The changes --set and --unset ask for; false with `error` for a usage error.
bool changesOf(const PortsOptions& o, PortChanges& changes, std::string& error) {
    // Records one change by port index. An unset entry leaves the port alone, an empty string
    // removes its assignment and other text assigns it. --set and --unset both go through here, so
    // naming COM1 in both is refused as given twice.
    auto put = [&](const std::string& name, std::string device) {
        const int com = comOf(name);
        if (com < 0) {
            error = name + " is not one of COM1, COM2, COM3, COM4";
            return false;
        }
        if (changes[static_cast<std::size_t>(com)]) {
            error = std::string(comPortName(com)) + " is given twice";
            return false;
        }
        changes[static_cast<std::size_t>(com)] = std::move(device);
        return true;
    };
    // The list is flat: for COM1 /dev/ttyS0 COM3 /dev/ttyUSB0, i is 0 and then 2, with the name at
    // i and the path at i + 1. The bound guards the read of i + 1.
    for (std::size_t i = 0; i + 1 < o.set.size(); i += 2) {
        std::string device = trimmedAssignment(o.set[i + 1]);
        // An empty path must be refused here, because put() would record it as a removal.
        if (device.empty()) {
            error = "--set " + o.set[i] + ": the device path is empty (--unset removes it)";
            return false;
        }
        // A path given relative to here is kept as the absolute path it names (its links
        // kept: a by-id name stays a by-id name).
        if (const PortAddress address = parsePortAddress(device); address.network()) {
            // A network address skips the path step below, which would otherwise turn it into a
            // file name under the current directory.
            if (!address.problem.empty()) {
                error = "--set " + o.set[i] + ": " + device + ": " + address.problem;
                return false;
            }
        } else if (device.front() != '/') {
            // The kept path must mean the same from another directory later: given in /dev,
            // ttyUSB0 becomes /dev/ttyUSB0.
            device = QFileInfo(qpath(device)).absoluteFilePath().toStdString();
        }
        // Checked after the path was made absolute, so the message shows the text that would have
        // been kept.
        if (!isAssignable(device)) {
            error = "--set " + o.set[i] + ": '" + device + "' is not a device path";
            return false;
        }
        if (!put(o.set[i], device)) {
            return false;
        }
    }
    for (const std::string& name : o.unset) {
        if (!put(name, "")) {
            return false;
        }
    }
    return true;
}

void runPorts(CliRun& run, const PortsOptions& o) {
    PortAssignments& store = *run.assignments;
    PortChanges changes{};
    std::string error;
    // All the changes are checked before the store is touched, so one bad pair leaves every
    // assignment as it was.
    if (!changesOf(o, changes, error)) {
        run.err << "tarn-frame ports: " << shownText(error) << '\n';
        run.exitCode = kExitUsage;
        return;
    }
    // Tests has_value() and not the text, since a removal is a set entry holding an empty string.
    const bool changing =
        std::any_of(changes.begin(), changes.end(), [](const auto& c) { return c.has_value(); });
    // What was kept before, to tell a removed assignment from one there never was.
    const SavedPorts before = changing ? store.load() : SavedPorts{};
    // `changing` is tested first, so a plain listing does not call assign().
    if (changing && !store.assign(changes)) {
        run.err << "tarn-frame ports: the assignment could not be kept: " << store.failure()
                << '\n';
        run.exitCode = kExitFailed;
        return;
    }
    // A problem in reading the store is a warning only: the listing still follows and the exit
    // code is kExitOk.
    const std::string problem = store.readProblem();
    if (!problem.empty()) {
        run.err << "tarn-frame ports: " << printable(problem) << '\n';
    }
    run.exitCode = kExitOk;
    if (o.json) {
        JsonResult j;
        // The object holds either "changes" or "devices", never both; the keys set after this
        // branch are there in both cases.
        if (changing) {
            JsonResult changed = JsonResult::array();
            for (int i = 0; i < kComPortCount; ++i) {
                if (const auto& change = changes[static_cast<std::size_t>(i)]) {
                    // Three answers reach the JSON: true, false, or null for a removal or a
                    // network address.
                    const std::optional<bool> present = assignedDevicePresent(*change);
                    changed.push_back(
                        {{"name", std::string(comPortName(i))},
                         {"assigned", textOrNull(*change)},
                         {"present", present ? JsonResult(*present) : JsonResult(nullptr)}});
                }
            }
            j["changes"] = changed;
        } else {
            j["devices"] = devicesJson(run.devices->list());
        }
        j["comPorts"] = comPortsJson(o.com, store.load());
        j["assignmentsFile"] = store.location();
        j["problem"] = textOrNull(problem);
        printJson(run.out, j);
        return;
    }
    if (changing) {
        for (int i = 0; i < 4; ++i) {
            const auto& change = changes[static_cast<std::size_t>(i)];
            if (!change) {
                continue;
            }
            if (change->empty()) {
                run.out << comPortName(i)
                        << (before[static_cast<std::size_t>(i)].empty()
                                ? ": had no assignment (nothing to remove)\n"
                                : ": assignment removed\n");
            } else {
                run.out << comPortName(i) << ": assigned " << printable(*change) << '\n';
                // An optional without a value does not equal false, so a network address gets no
                // "not present" line.
                if (assignedDevicePresent(*change) == false) {
                    run.out << "  (" << printable(*change) << " is not present now)\n";
                }
            }
        }
    } else {
        printDevices(run.out, run.devices->list());
        run.out << '\n';
    }
    printComPorts(run.out, o.com, store.load());
    run.out << "Assignments are kept in " << printable(store.location()) << ".\n";
}

}  // namespace

void printDevices(std::ostream& out, const std::vector<SerialDevice>& devices) {
    out << "Serial devices present:";
    if (devices.empty()) {
        out << " none (pseudo-terminals are not listed)\n";
        return;
    }
    out << '\n';
    std::size_t width = 0;
    for (const SerialDevice& d : devices) {
        // Widths are taken from the escaped text, since that is what gets printed: one control
        // byte fills four columns.
        width = std::max(width, printable(d.path).size());
    }
    for (const SerialDevice& d : devices) {
        const std::string path = printable(d.path);
        std::string line = "  " + path;
        std::string about = printable(d.description);
        std::vector<std::string> details;
        if (!d.manufacturer.empty()) {
            details.push_back(printable(d.manufacturer));
        }
        if (!d.serialNumber.empty()) {
            details.push_back("serial number " + printable(d.serialNumber));
        }
        if (!details.empty()) {
            std::string joined;
            for (const std::string& part : details) {
                joined += (joined.empty() ? "" : ", ") + part;
            }
            // Gives, for example, "Adapter (Maker, serial number 12)", or just the bracketed part
            // when there is no description.
            about += (about.empty() ? "" : " ") + ("(" + joined + ")");
        }
        if (d.inUse) {
            about += (about.empty() ? "" : ", ") + inUseText(d);
        }
        if (!about.empty()) {
            // `width` is the longest path, so the subtraction cannot wrap below zero. With a width
            // of 12, a path of 10 characters is followed by 4 spaces.
            line += std::string(width - path.size() + 2, ' ') + about;
        }
        out << line << '\n';
        if (!d.stableLink.empty()) {
            // Two columns of indent, the path column and two of gap make width + 4, which puts the
            // link right under the description.
            out << std::string(width + 4, ' ') << printable(d.stableLink) << '\n';
        }
    }
}

// Resolves all the ports before printing, because the width of the device column must be known for
// the first row.
void printComPorts(std::ostream& out, const PortOverrides& overrides, const SavedPorts& saved) {
    std::array<ResolvedPort, 4> resolved;
    std::size_t width = 0;
    for (int i = 0; i < 4; ++i) {
        resolved[static_cast<std::size_t>(i)] = resolveComPortSource(i, overrides, saved);
        width = std::max(width, printable(resolved[static_cast<std::size_t>(i)].device).size());
    }
    out << "COM ports:\n";
    for (int i = 0; i < 4; ++i) {
        const ResolvedPort& r = resolved[static_cast<std::size_t>(i)];
        const std::string device = printable(r.device);
        out << "  " << comPortName(i) << "  " << device
            << std::string(width - device.size() + 2, ' ') << sourceDetail(i, r);
        // A saved assignment hidden by an option or the environment still shows.
        const std::string& kept = saved[static_cast<std::size_t>(i)];
        if (r.source != PortSource::Saved && r.source != PortSource::Default && !kept.empty()) {
            out << " (saved: " << printable(kept) << ")";
        }
        out << '\n';
    }
}

// The parser writes straight into the fields of `o`, and the callback holds a shared pointer to
// it, so the options outlive this function. `run` is held by reference and must still exist when
// the command line is parsed.
void addPortsCommand(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<PortsOptions>();
    CLI::App* ports = app.add_subcommand(
        "ports", "List the serial devices present and what COM1..COM4 stand for");
    // The type size of 2 makes each item a name with its path, so --set takes one to four pairs
    // and stores them flat in o->set.
    ports->add_option("--set", o->set, "Assign a device to COM1..COM4 in the user's settings")
        ->type_name("COMn PATH")
        ->type_size(2)
        ->expected(1, 4);
    ports->add_option("--unset", o->unset, "Remove the assignment of COM1..COM4")
        ->type_name("COMn");
    for (int i = 0; i < kComPortCount; ++i) {
        nonEmpty(ports->add_option("--" + comOptionName(i), o->com[static_cast<std::size_t>(i)],
                                   comOptionHelp(i, ComOptionHelp::Ports)))
            ->type_name("PATH");
    }
    ports->add_flag("--json", o->json, "print the devices and the COM ports as JSON");
    ports->callback([&run, o] { runPorts(run, *o); });
}

}  // namespace tarn
