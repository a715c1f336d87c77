#include "cli/deploy_command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/deploy_plan.h"
#include "cli/deploy_progress.h"
#include "cli/deploy_report.h"
#include "cli/deploy_session.h"
#include "cli/file_commands.h"
#include "cli/json_output.h"
#include "cli/message_log.h"
#include "cli/online_session.h"
#include "cli/online_ui.h"
#include "cli/terminal_text.h"
#include "document/document_passes.h"
#include "document/download_image_file.h"
#include "document/frame_file.h"
#include "document/whole_file.h"
#include "link/area_codes.h"
#include "link/exchange_question.h"
#include "process/stop_signals.h"
#include "seams/silent_ui.h"
#include "serial/com_port.h"
#include "serial/port_address.h"
#include "serial/port_setup.h"

namespace tarn {

namespace {

struct DeployOptions {
    LinkOptions link;
    std::string plan;
    bool keepGoing = false;
    bool dryRun = false;
    std::string imageDir;
    int jobs = 0;  // ports at once; 0: all
    std::string report;
    std::string resume;
    bool json = false;
};

std::string sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex().toStdString();
}

std::string steps(const DeploySlot& s) {
    if (s.resumed) {
        return s.entry->run && !s.report.result.running
                   ? "done before (" + s.entry->file + "), run"
                   : "done before (" + s.entry->file + "), nothing to do";
    }
    return "stop the " + std::string(sideName(s.report.side)) + " side, write all of " +
           s.entry->file + ", verify" + (s.entry->run ? ", run" : "");
}

// The summary: a row per slot, grouped by port; with several ports a Port column first, the
// port named on its first row.
void printSummary(std::ostream& out, const std::vector<DeployPort>& ports, bool portColumn) {
    std::size_t fileWidth = 4;
    std::size_t portWidth = 4;
    std::size_t resultWidth = 15;
    for (const DeployPort& p : ports) {
        portWidth = std::max(portWidth, printable(p.label).size());
        for (const DeploySlot* s : p.onPort) {
            fileWidth = std::max(fileWidth, printable(s->entry->file).size());
            resultWidth = std::max(resultWidth, slotResultWords(s->report.result).size());
        }
    }
    auto row = [&](const std::string& port, const std::string& slot, const std::string& file,
                   const std::string& side, const std::string& result, const std::string& time) {
        std::ostringstream line;
        line << std::left;
        if (portColumn) {
            line << std::setw(static_cast<int>(portWidth) + 2) << port;
        }
        line << std::setw(6) << slot << std::setw(static_cast<int>(fileWidth) + 2) << file
             << std::setw(9) << side << std::setw(static_cast<int>(resultWidth) + 2) << result
             << time;
        std::string text = line.str();
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    };
    row("Port", "Slot", "File", "Side", "Result", "Time");
    for (const DeployPort& p : ports) {
        bool first = true;
        for (const DeploySlot* s : p.onPort) {
            char time[32] = "";
            if (s->report.result.seconds >= 0) {
                std::snprintf(time, sizeof time, "%.1f s", s->report.result.seconds);
            }
            row(first ? printable(p.label) : "", std::to_string(s->entry->slot),
                printable(s->entry->file), std::string(sideName(s->report.side)),
                slotResultWords(s->report.result), time);
            first = false;
        }
    }
}

std::size_t terminalColumns() {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// The port a plan entry names, as its session would connect to it.
struct EntryPort {
    DeployPort port;     // its link options and COM port; no label, no slots yet
    std::string label;   // as the entry names it (the command's: its --device or COM port)
    std::string device;  // what it resolves to: a device by its canonical path, a server port
};

EntryPort entryPort(const DeployOptions& o, const PortSetup& setup, const DeployEntry& entry,
                    int commandCom) {
    const std::string& named = entry.port;
    EntryPort p;
    p.port.link = o.link;
    if (named.empty()) {
        p.port.comPort = commandCom;
        p.label = o.link.device.empty() ? std::string(comPortName(commandCom)) : o.link.device;
    } else if (const int com = comPortIndex(named); com >= 0) {
        p.port.comPort = com;
        p.port.link.port = named;  // for the commands it prints, in place of the command's
        p.port.link.device = com == commandCom ? o.link.device : std::string();
        p.label = named;
    } else {
        p.port.comPort = commandCom;  // the name goes where --device would
        p.port.link.device = named;
        p.port.named = named;
        p.label = named;
    }
    p.device = setup
                   .resolveName(p.label == o.link.device ? comPortName(commandCom)
                                                         : std::string_view(p.label))
                   .device;
    if (const PortAddress address = parsePortAddress(p.device); address.network()) {
        // One server port, however its address is spelt (the scheme in capitals, a trailing
        // "/", tcp:// or rfc2217://).
        if (address.problem.empty()) {
            QString host = QString::fromStdString(address.host).toLower();
            p.device = "network " + host.toStdString() + " " + std::to_string(address.port);
        }
    } else if (const QFileInfo file(QString::fromStdString(p.device)); file.exists()) {
        p.device = file.canonicalFilePath().toStdString();
    }
    return p;
}

PortSetup portSetup(const DeployOptions& o, const CliRun& run, int commandCom) {
    PortSetup setup{o.link.com, run.assignments, run.devices};
    if (!o.link.device.empty()) {
        setup.overrides[static_cast<std::size_t>(commandCom)] = o.link.device;
    }
    return setup;
}

// Two names of one device are one port: a second session could not open it, and a slot
// given under both names would be written twice. Looks at every entry whose slot and port
// are known, whatever else is wrong with it. Without `commandKnown` (the first file, which
// gives the command's COM port, could not be read) an entry whose device hangs on that COM
// port is left out: one that names no port while no --device is given, or one that names a
// COM port while --device stands for the command's.
void checkPortNames(const DeployOptions& o, const CliRun& run, const DeployPlan& plan,
                    int commandCom, bool commandKnown, std::vector<PlanFault>& faults) {
    const PortSetup setup = portSetup(o, run, commandCom);
    std::map<std::string, std::string> owners;   // device -> the name it was first given
    std::set<std::pair<std::string, int>> seen;  // device, slot
    for (const DeployEntry& e : plan.entries) {
        const bool onCommandCom = e.port.empty()
                                      ? o.link.device.empty()
                                      : comPortIndex(e.port) >= 0 && !o.link.device.empty();
        if (!e.placed || (!commandKnown && onCommandCom)) {
            continue;
        }
        const EntryPort p = entryPort(o, setup, e, commandCom);
        const std::string& owner = owners.try_emplace(p.device, p.label).first->second;
        if (!seen.insert({p.device, e.slot}).second) {
            faults.push_back(entryFault(qpath(o.plan), e, "slot",
                                        "slot " + std::to_string(e.slot) + " of " + owner +
                                            " is in the plan twice (" + p.label + " is " + owner +
                                            ")"));
        }
    }
}

// The plan's slots grouped by the port each one names, in the order the ports first appear.
std::vector<DeployPort> groupByPort(const DeployOptions& o, const CliRun& run,
                                    std::vector<DeploySlot>& planned, int commandCom) {
    std::vector<DeployPort> ports;
    const PortSetup setup = portSetup(o, run, commandCom);
    std::map<std::string, std::size_t> byDevice;  // what a port resolves to -> its place
    for (DeploySlot& s : planned) {
        EntryPort p = entryPort(o, setup, *s.entry, commandCom);
        auto [at, added] = byDevice.try_emplace(p.device, ports.size());
        if (added) {
            p.port.label = p.label;
            ports.push_back(std::move(p.port));
        }
        DeployPort& owner = ports[at->second];
        s.report.port = owner.label;
        owner.onPort.push_back(&s);
    }
    return ports;
}

// Writes the report whole after each change; a report that cannot be written is told once.
class ReportWriter {
  public:
    ReportWriter(std::string path, std::string plan, std::vector<DeploySlot>& planned)
        : path_(std::move(path)), plan_(std::move(plan)), slots_(planned) {}

    // Sets the slot's result and writes the report; false (with `why`) when it cannot be
    // written.
    bool publish(DeploySlot& slot, const SlotResult& result, std::string& why) {
        std::lock_guard lock(mutex_);
        slot.report.result = result;
        return writeLocked(false, why);
    }
    // False (with `why`) when it cannot be written.
    bool write(bool finished, std::string& why) {
        std::lock_guard lock(mutex_);
        return writeLocked(finished, why);
    }
    bool failed() const { return failed_; }

  private:
    bool writeLocked(bool finished, std::string& why) {
        if (path_.empty()) {
            return true;
        }
        std::vector<ReportedSlot> listed;
        for (const DeploySlot& s : slots_) {
            listed.push_back(s.report);
        }
        const std::string text = deployReportJson(plan_, listed, finished);
        const auto bytes = std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        if (writeWholeFile(qpath(path_), bytes, why)) {
            return true;
        }
        failed_ = true;
        return false;
    }

    std::string path_;
    std::string plan_;
    std::vector<DeploySlot>& slots_;
    std::mutex mutex_;
    bool failed_ = false;
};

// Opens the document of each entry whose file looks like a frame file, and runs the
// consistency check on it; a fault is added for each that will not do. Gives a slot for every
// entry (complete only for those whose document opened and passed), and whether the first
// entry's document opened, with its COM port in `firstCom`.
bool openDocuments(const DeployOptions& o, DeployPlan& plan, std::vector<DeploySlot>& planned,
                   std::vector<PlanFault>& faults, int& firstCom) {
    const QString planPath = qpath(o.plan);
    bool firstOpened = false;
    planned.resize(plan.entries.size());
    for (std::size_t i = 0; i < planned.size(); ++i) {
        DeploySlot& s = planned[i];
        s.entry = &plan.entries[i];
        resetDocument(s.docs);
        if (!s.entry->frameFile) {
            continue;
        }
        const std::string& file = s.entry->file;
        SilentUi silent;
        auto shownLines = [](const MessageLog& log) {
            std::string lines;
            for (const ShownMessage& m : log.shown()) {
                lines += "\n" + m.caption + ": " + m.text;
            }
            return shownText(lines);
        };
        int com = 0;
        MessageLog opening(silent);
        if (!openFrameFileAt(s.entry->path, s.docs, com, opening)) {
            // Read a moment ago by the plan's check; gone or changed since.
            faults.push_back(entryFault(planPath, *s.entry, "file",
                                        file + " cannot be read" + shownLines(opening)));
            continue;
        }
        if (s.entry->index == 0) {
            firstCom = com;  // as a write of the first file would connect
            firstOpened = true;
        }
        copySavedToWorking(s.docs);
        // A write finds this only once the side is stopped and the basic parameters sent:
        // found here, it stops no slot at all.
        MessageLog check(silent);
        if (!checkResponseFrames(s.docs.working, check)) {
            faults.push_back(entryFault(planPath, *s.entry, "file",
                                        file + " fails the consistency check" + shownLines(check)));
            continue;
        }
        FrameDocument laidOut = s.docs.working;
        layoutDocument(laidOut);
        s.imageLength = laidOut.imageLength();
        s.report.slot = s.entry->slot;
        s.report.file = file;
        s.report.side = s.docs.working.channel() == kChannel422 ? kChannel422 : kChannel232;
        s.report.run = s.entry->run;
        s.report.sha256 = sha256Of(s.entry->path);
    }
    return firstOpened;
}

// Reads the plan and every file it names, and looks at the ports it names; every fault is
// told, in the plan's order, and any one ends the command (exit status 2) before anything is
// sent.
std::optional<std::vector<DeploySlot>> openPlan(const DeployOptions& o, CliRun& run,
                                                DeployPlan& plan, int& commandCom) {
    std::vector<PlanFault> faults;
    std::vector<DeploySlot> planned;
    if (std::optional<DeployPlan> read = readDeployPlan(qpath(o.plan), faults)) {
        plan = std::move(*read);
        int firstCom = 0;
        const bool firstOpened = openDocuments(o, plan, planned, faults, firstCom);
        commandCom = commandComPort(o.link, firstCom);
        checkPortNames(o, run, plan, commandCom, firstOpened || !o.link.port.empty(), faults);
    }
    if (faults.empty()) {
        return planned;
    }
    // The plan's own faults first, then each entry's, in the plan's order.
    auto place = [](const PlanFault& f) { return f.entry ? *f.entry + 1 : 0; };
    std::stable_sort(faults.begin(), faults.end(),
                     [&](const PlanFault& a, const PlanFault& b) { return place(a) < place(b); });
    for (const PlanFault& f : faults) {
        run.err << "tarn-frame: " << shownText(f.text) << '\n';
    }
    run.exitCode = kExitUsage;
    return std::nullopt;
}

void runDeploy(const DeployOptions& o, CliRun& run) {
    DeployPlan plan;
    int commandCom = 0;
    std::optional<std::vector<DeploySlot>> opened = openPlan(o, run, plan, commandCom);
    if (!opened) {
        return;
    }
    std::vector<DeploySlot>& planned = *opened;
    std::vector<DeployPort> ports = groupByPort(o, run, planned, commandCom);
    const bool several = ports.size() > 1;

    // Slots an earlier deploy wrote and verified.
    if (!o.resume.empty()) {
        std::string error;
        const auto done = readDoneSlots(qpath(o.resume), error);
        if (!done) {
            run.err << "tarn-frame: " << shownText(error) << '\n';
            run.exitCode = kExitUsage;
            return;
        }
        for (DeploySlot& s : planned) {
            for (const ReportedSlot& d : *done) {
                if (sameSlot(d, s.report)) {
                    s.resumed = true;
                    SlotResult& r = s.report.result;
                    r.resumed = r.written = r.verified = true;
                    r.running = d.result.running;
                    r.outcome = r.running ? SlotOutcome::OkRunning : SlotOutcome::OkStopped;
                }
            }
        }
    }
    // Only the slots with something left to do go to the sessions.
    auto toDo = [](const DeploySlot* s) {
        return !s->resumed || (s->entry->run && !s->report.result.running);
    };

    if (o.dryRun && o.json) {
        JsonResult list = JsonResult::array();
        for (const DeployPort& p : ports) {
            for (const DeploySlot* s : p.onPort) {
                list.push_back({{"port", p.label},
                                {"slot", s->entry->slot},
                                {"file", s->entry->file},
                                {"side", s->report.side},
                                {"run", s->entry->run},
                                {"resumed", s->resumed},
                                {"steps", steps(*s)}});
            }
        }
        printJson(run.out, {{"plan", o.plan}, {"dryRun", true}, {"slots", list}});
        return;
    }
    if (o.dryRun) {
        for (const DeployPort& p : ports) {
            for (const DeploySlot* s : p.onPort) {
                run.out << (several ? printable(p.label) + ": " : "") << "slot " << s->entry->slot
                        << ": " << printable(steps(*s)) << '\n';
            }
        }
        run.out << "Nothing was sent (--dry-run).\n";
        return;
    }

    // The document of --json as the slots stand: at the end, or when nothing was sent.
    auto printReport = [&] {
        std::vector<ReportedSlot> listed;
        for (const DeploySlot& s : planned) {
            listed.push_back(s.report);
        }
        run.out << deployReportJson(o.plan, listed, true);
    };

    int count = 0;
    for (const DeploySlot& s : planned) {
        count += toDo(&s) ? 1 : 0;
    }
    const auto portsLeft = std::count_if(ports.begin(), ports.end(), [&](const DeployPort& p) {
        return std::any_of(p.onPort.begin(), p.onPort.end(), toDo);
    });
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    // Several ports lay out their frame.dwn in folders of their own; one port uses
    // --image-dir, which is looked at before anything is asked or sent.
    if (count > 0 && !several && !downloadImageWritable(ui, qpath(o.imageDir))) {
        run.exitCode = kExitUsage;
        return;
    }
    // So is the report: a user asked first and told "cannot be written" after has been
    // asked for nothing.
    if (count > 0 && !o.report.empty()) {
        if (const std::optional<WriteFailure> why = unwritable(qpath(o.report))) {
            run.err << "tarn-frame: " << shownName(o.report)
                    << ": cannot be written, nothing sent\n"
                    << shownText(why->text()) << '\n';
            run.exitCode = kExitFailed;
            if (o.json) {
                printReport();
            }
            return;
        }
    }
    if (count > 0) {
        const Question question{
            "Deploy " + std::to_string(count) + " slot" + (count == 1 ? "" : "s") +
                (portsLeft > 1 ? " on " + std::to_string(portsLeft) + " ports" : "") + " from " +
                o.plan +
                " (each side stopped, written, verified and started if the plan says so) ?",
            "Deploy"};
        if (!confirmedUpFront(run, ui, o.link, question, true)) {
            if (o.json) {
                for (DeploySlot& s : planned) {
                    if (toDo(&s)) {
                        s.report.result.outcome = SlotOutcome::NotConfirmed;
                    }
                }
                printReport();
            }
            return;
        }
        if (o.link.yes) {
            ui.showMessage(question.text, question.caption, Icon::Question, Buttons::OkCancel);
        }
    }

    ReportWriter report(o.report, o.plan, planned);
    if (std::string why; !report.write(false, why)) {
        run.err << "tarn-frame: " << shownName(o.report) << ": cannot be written, nothing sent\n"
                << shownText(why) << '\n';
        run.exitCode = kExitFailed;
        if (o.json) {
            printReport();
        }
        return;
    }

    // Sessions that run at once must not share frame.dwn: each lays out its own.
    std::vector<std::unique_ptr<QTemporaryDir>> imageDirs;
    for (DeployPort& p : ports) {
        p.onPort.erase(std::remove_if(p.onPort.begin(), p.onPort.end(),
                                      [&](const DeploySlot* s) { return !toDo(s); }),
                       p.onPort.end());
        p.imageDir = qpath(o.imageDir);
        if (several) {
            imageDirs.push_back(std::make_unique<QTemporaryDir>());
            p.imageDir = imageDirs.back()->path();
        }
    }

    DeployBoard board(run.err, errIsTerminal(run), several, terminalColumns());
    std::vector<int> lines;
    for (const DeployPort& p : ports) {
        lines.push_back(board.addPort(printable(p.label)));
    }
    std::atomic<bool> reportFailed{false};
    auto publish = [&](DeploySlot& slot, const SlotResult& result) {
        std::string why;
        if (!report.publish(slot, result, why) && !reportFailed.exchange(true)) {
            board.toolLine(shownName(o.report) +
                           ": cannot be written; the deploy goes on without it\n" + shownText(why));
        }
    };
    // A stop signal (Ctrl-C, SIGTERM, SIGHUP) cancels every port's transfer under way and no
    // further slot begins; a second one ends the tool at once.
    StopSignals stopSignals;
    DeployContext context{run, board, o.keepGoing, publish};
    {
        std::atomic<std::size_t> next{0};
        // Each worker ends under this lock, which the command takes after wait(): QThread::wait
        // alone is a hand-over that ThreadSanitizer cannot see through Qt.
        std::mutex endedMutex;
        auto worker = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < ports.size();) {
                if (!ports[i].onPort.empty() && StopSignals::caught() == 0) {
                    runDeploySession(ports[i], lines[i], context);
                }
            }
            std::lock_guard lock(endedMutex);
        };
        const std::size_t jobs =
            o.jobs > 0 ? std::min<std::size_t>(static_cast<std::size_t>(o.jobs), ports.size())
                       : ports.size();
        // QThreads, not bare threads: the serial port's notifiers need a thread Qt knows.
        std::vector<std::unique_ptr<QThread>> threads;
        for (std::size_t j = 0; j < jobs; ++j) {
            threads.emplace_back(QThread::create(worker));
            threads.back()->start();
        }
        for (const std::unique_ptr<QThread>& t : threads) {
            t->wait();
        }
        std::lock_guard lock(endedMutex);
        board.finish();
    }
    std::string why;
    report.write(true, why);

    // The summary lists every slot of the plan, done before or not.
    for (DeployPort& p : ports) {
        p.onPort.clear();
    }
    for (DeploySlot& s : planned) {
        for (DeployPort& p : ports) {
            if (p.label == s.report.port) {
                p.onPort.push_back(&s);
            }
        }
    }
    if (o.json) {
        printReport();  // as --report leaves it at the end
    } else {
        printSummary(run.out, ports, several);
    }

    const int signal = StopSignals::caught();
    const bool allOk = std::all_of(planned.begin(), planned.end(),
                                   [](const DeploySlot& s) { return s.report.result.ok(); });
    if (signal != 0) {
        run.err << cancelledLine(signal) << '\n';
        run.exitCode = signalExitStatus(signal);
    } else {
        run.exitCode = allOk && !report.failed() ? kExitOk : kExitFailed;
    }
}

}  // namespace

void addDeployCommand(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<DeployOptions>();
    CLI::App* deploy = app.add_subcommand(
        "deploy",
        "Write, verify and start the slots of one or more racks as PLAN (JSON) lists them");
    deploy
        ->add_option("PLAN", o->plan,
                     "plan: {\"slots\": [{\"slot\": N, \"file\": \"F.frm\", \"run\": true, "
                     "\"port\": \"COM2\"}]}")
        ->required();
    deploy->add_flag("--keep-going", o->keepGoing,
                     "go on with a port's next slot after a failed one");
    deploy->add_flag("--dry-run", o->dryRun, "show what would be done; send nothing");
    nonEmpty(deploy->add_option("--image-dir", o->imageDir,
                                "directory for frame.dwn (default: the current directory)"));
    deploy->add_option("--jobs", o->jobs, "how many ports run at once (default: all)")
        ->type_name("N")
        ->check(CLI::Range(1, 64));
    nonEmpty(deploy->add_option("--report", o->report,
                                "write each slot's outcome to FILE.json as soon as it is known"))
        ->type_name("FILE");
    nonEmpty(
        deploy->add_option("--resume", o->resume,
                           "skip the slots FILE.json (a --report) says were written and verified"))
        ->type_name("FILE");
    deploy->add_flag("--json", o->json,
                     "print the outcome of each slot as JSON (the --report document) in place "
                     "of the table");
    addLinkOptions(*deploy, o->link);
    deploy->callback([o, &run] { runDeploy(*o, run); });
}

}  // namespace tarn
