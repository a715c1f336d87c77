// tarn-frame mode, info and flash: the maintenance functions from a terminal.

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/json_output.h"
#include "cli/maintenance_commands.h"
#include "cli/online_session.h"
#include "cli/online_ui.h"
#include "cli/terminal_text.h"
#include "maintenance/library_file.h"
#include "maintenance/library_write.h"
#include "maintenance/mode_dialog_state.h"
#include "maintenance/mode_exchange.h"
#include "maintenance/mode_names.h"
#include "maintenance/system_info_exchange.h"
#include "state/program_state.h"

namespace tarn {

namespace {

struct MaintenanceOptions {
    LinkOptions link;
    int slot = 0;
    int location = kLocationLocal;
    int rs232 = kModeUserDefined;
    int rs422 = kModeUserDefined;
    int operation = kStandAlone;
    int what = static_cast<int>(SystemInfoKind::Library);
    std::string libraryFile;
    bool json = false;  // mode read, info: the result as JSON
};

// What a read found: the modes as the module reported them (after the mode switch's row), not
// the dialog's buttons, which keep their state for a mode they do not know and, under
// Interlock, for the RS-422 side.
void printModeRead(std::ostream& out, const ModeDialogState& s, const OperationModeRecord& r) {
    const bool interlock = r.channelOperation == kInterlock;
    out << "Slot: " << s.slot << '\n'
        << "Location: " << (s.location == kLocationLocal ? "Local" : "Remote") << '\n'
        << "RS-232C: " << rs232ModeName(r.rs232Mode) << '\n'
        << "RS-422: " << rs422ModeName(r.rs422Mode)
        << (interlock ? " (greyed under Interlock, where the two sides work together)" : "") << '\n'
        << "Channel: " << channelOperationName(r.channelOperation) << '\n';
    if (!s.status.empty()) {
        out << s.status << '\n';
    }
}

// Builds the state that both mode commands start from. A read needs the slot and location and has
// the rest filled in by the reply; a write sends the choices too.
ModeDialogState modeState(const MaintenanceOptions& o) {
    ModeDialogState s;
    s.slot = o.slot;
    s.location = o.location;
    s.rs232Choice = o.rs232;
    s.rs422Choice = o.rs422;
    // Anything but kInterlock counts as Stand Alone.
    s.standAlone = o.operation != kInterlock;
    // Runs after the choices are set, because the rule works on the state it is handed.
    applyModeEnablingRule(s);
    return s;
}

// A reply read with the maintenance receive loop. A reply that holds no data bytes ends the
// read without a message; the editor then just shows nothing, but a command that fails must
// say why.
bool replyRead(CliRun& run, ReplyOutcome outcome) {
    if (outcome == ReplyOutcome::Empty) {
        run.err << "tarn-frame: the module's reply held no data\n";
    }
    // An outcome that is neither Received nor Empty also gives false, but no message is added for
    // it here.
    return outcome == ReplyOutcome::Received;
}

JsonResult modeJson(const MaintenanceOptions& o, const std::optional<ReportedMode>& reported,
                    const ModeDialogState& s) {
    JsonResult j;
    j["slot"] = o.slot;
    j["location"] = o.location == kLocationLocal ? "local" : "remote";
    j["read"] = reported.has_value();
    if (reported) {
        const OperationModeRecord& r = reported->record;
        j["rs232"] = rs232ModeName(r.rs232Mode);
        j["rs232Code"] = r.rs232Mode;
        j["rs422"] = rs422ModeName(r.rs422Mode);
        j["rs422Code"] = r.rs422Mode;
        j["rs422Greyed"] = r.channelOperation == kInterlock;
        j["channel"] = channelOperationName(r.channelOperation);
        j["modeSwitch"] = reported->modeSwitch;
        j["status"] = textOrNull(s.status);
    }
    return j;
}

void runModeRead(const MaintenanceOptions& o, CliRun& run) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    ModeDialogState mode = modeState(o);
    std::optional<ReportedMode> reported;
    // What was read is printed also when a stop signal came after the exchange.
    bool read = false;
    run.exitCode =
        runOnline(run, ui, state, o.link, commandComPort(o.link, 0), [&](LinkContext& ctx) {
            read = replyRead(
                run, readOperationMode(ctx, mode, [&](const ReportedMode& r) { reported = r; }));
            return read;
        });
    if (o.json) {
        printJson(run.out, modeJson(o, read ? reported : std::nullopt, mode));
    } else if (read) {
        printModeRead(run.out, mode, reported->record);
    }
}

void runModeWrite(const MaintenanceOptions& o, CliRun& run) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    ModeDialogState mode = modeState(o);
    auto exchange = [&](LinkContext& ctx) { return writeOperationMode(ctx, mode); };
    // A refusal has already printed its reason and set run.exitCode, so returning is enough, and
    // no port has been opened yet.
    if (!confirmedUpFront(run, ui, o.link, modeWriteQuestion())) {
        return;
    }
    run.exitCode = runOnline(run, ui, state, o.link, commandComPort(o.link, 0), exchange);
}

// A library's or the OS's description for the terminal; one that is empty says so.
std::string descriptionText(const std::string& description) {
    return description.empty() ? "(no description)" : printable(description);
}

void runInfo(const MaintenanceOptions& o, CliRun& run) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    std::string description;
    bool read = false;  // printed also when a stop signal came after the exchange
    run.exitCode =
        runOnline(run, ui, state, o.link, commandComPort(o.link, 0), [&](LinkContext& ctx) {
            read =
                replyRead(run, readSystemInformation(
                                   ctx, o.slot, static_cast<SystemInfoKind>(o.what), description));
            return read;
        });
    if (o.json) {
        JsonResult j;
        j["slot"] = o.slot;
        j["what"] = o.what == static_cast<int>(SystemInfoKind::Os) ? "os" : "library";
        j["read"] = read;
        j["description"] = read ? JsonResult(description) : JsonResult(nullptr);
        printJson(run.out, j);
    } else if (read) {
        run.out << "Description: " << descriptionText(description) << '\n';
    }
}

void runFlash(const MaintenanceOptions& o, CliRun& run) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    // "Open Lib" first: the file itself is examined, and nothing is sent unless it loads.
    const QString path = qpath(o.libraryFile);
    switch (loadLibraryFile(ui, state.library, path)) {
        case LibraryLoad::Loaded:
            break;
        case LibraryLoad::NotLibrary:
            ui.showMessage("Not Lib File!", "Open Lib File", Icon::Warning);
            run.exitCode = kExitFailed;
            return;
        case LibraryLoad::Failed: {
            // As with frame files, a file that cannot be opened is a usage error; one that
            // opens but will not do (too long, too short, a read error) a failure.
            const QFileInfo file(path);
            run.exitCode = file.isFile() && file.isReadable() ? kExitFailed : kExitUsage;
            return;
        }
    }
    run.out << "Library: " << shownName(state.library.path) << '\n'
            << "Description: " << descriptionText(state.library.description) << '\n';
    // The editor's question; asked here before connecting, and answered when the write asks.
    if (!confirmedUpFront(run, ui, o.link, libraryWriteQuestion(state.library, o.slot))) {
        return;
    }
    run.exitCode =
        runOnline(run, ui, state, o.link, commandComPort(o.link, 0),
                  [&](LinkContext& ctx) { return writeLibrary(ctx, o.slot, state.library); });
}

void addLocationOption(CLI::App& sub, int& location) {
    addChoiceOption(sub, "--location", location,
                    {{"local", kLocationLocal}, {"remote", kLocationRemote}},
                    "local or remote (default local)");
}

}  // namespace

void addMaintenanceCommands(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<MaintenanceOptions>();

    CLI::App* mode = app.add_subcommand("mode", "Read or write the module's operation mode");
    mode->require_subcommand(1);

    CLI::App* read = mode->add_subcommand("read", "Read the operation mode and the mode switch");
    addSlotOption(*read, o->slot);
    addLocationOption(*read, o->location);
    read->add_flag("--json", o->json, "print the result as JSON on standard output");
    addLinkOptions(*read, o->link);
    read->callback([o, &run] { runModeRead(*o, run); });

    CLI::App* write = mode->add_subcommand("write", "Write the operation mode");
    addSlotOption(*write, o->slot);
    addLocationOption(*write, o->location);
    addChoiceOption(*write, "--rs232", o->rs232,
                    {{"user", kModeUserDefined},
                     {"dedicated", kModeDedicated},
                     {"library", kModeLibrary},
                     {"tolvan", kModeTolvan}},
                    "RS-232C side mode")
        ->required();
    addChoiceOption(
        *write, "--rs422", o->rs422,
        {{"user", kModeUserDefined}, {"dedicated", kModeDedicated}, {"library", kModeLibrary}},
        "RS-422 side mode")
        ->required();
    addChoiceOption(*write, "--operation", o->operation,
                    {{"standalone", kStandAlone}, {"interlock", kInterlock}},
                    "channel operation: Stand Alone or Interlock")
        ->required();
    addLinkOptions(*write, o->link);
    write->callback([o, &run] { runModeWrite(*o, run); });

    CLI::App* info =
        app.add_subcommand("info", "Read the description of the module's library or OS");
    addSlotOption(*info, o->slot);
    addChoiceOption(*info, "--what", o->what,
                    {{"library", static_cast<int>(SystemInfoKind::Library)},
                     {"os", static_cast<int>(SystemInfoKind::Os)}},
                    "the module's library or its OS")
        ->required();
    info->add_flag("--json", o->json, "print the result as JSON on standard output");
    addLinkOptions(*info, o->link);
    info->callback([o, &run] { runInfo(*o, run); });

    CLI::App* flash =
        app.add_subcommand("flash", "Write a library file into the module's flash memory");
    flash->add_option("LIBFILE", o->libraryFile, "library file (*.lib)")->required();
    addSlotOption(*flash, o->slot);
    addLinkOptions(*flash, o->link);
    flash->callback([o, &run] { runFlash(*o, run); });
}

}  // namespace tarn
