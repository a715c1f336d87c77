// tarn-frame write, read, verify, run and stop: the Read/Write and Run/Stop dialogs from a
// terminal, and Verify.

#include "cli/transfer_commands.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QString>
#include <memory>
#include <ostream>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/difference_json.h"
#include "cli/file_commands.h"
#include "cli/online_session.h"
#include "cli/online_ui.h"
#include "cli/terminal_text.h"
#include "cli/write_report.h"
#include "document/document_passes.h"
#include "document/download_image_file.h"
#include "document/frame_file.h"
#include "document/whole_file.h"
#include "link/read_write.h"
#include "link/run_stop.h"
#include "link/verify.h"
#include "process/stop_signals.h"
#include "state/program_state.h"

namespace tarn {

namespace {

struct TransferOptions {
    LinkOptions link;
    std::string file;
    int slot = 0;
    int side = kChannel232;
    int what = kOptionBasic;
    std::string imageDir;  // where "frame.dwn" is written; empty: the current directory
    bool force = false;    // write or verify a file that does not look like a frame file
    bool json = false;     // verify: the result as JSON
};

void runWrite(const TransferOptions& o, CliRun& run) {
    // From the start: a stop signal, whenever it comes, ends the write with a word of what the
    // module holds (a question waiting for its answer is left; a session not yet begun is not).
    StopSignals stopSignals;
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    if (!openFrameFileForCommand(o.file, state.docs, state.comPort, run, ui)) {
        return;
    }
    // Nothing that is not a frame file goes to the module unless the user insists.
    if (!frameFileOrForced(o.file, run, o.force, "write")) {
        run.exitCode = kExitFailed;
        return;
    }
    // The frame data's check runs once the side is stopped and the basic parameters are sent:
    // run here first, it leaves the module as it is.
    if (o.what != kOptionBasic && !checkResponseFrames(state.docs.working, ui)) {
        run.err << "tarn-frame: " << shownName(o.file)
                << " fails the consistency check: nothing sent (tarn-frame check says more)\n";
        run.exitCode = kExitFailed;
        return;
    }
    // frame.dwn is written after the side was stopped and the basic parameters sent: whether
    // it can be is found out before anything is.
    if (o.what != kOptionBasic && !downloadImageWritable(ui, qpath(o.imageDir))) {
        run.exitCode = kExitUsage;
        return;
    }
    state.writeChoice.slot = o.slot;
    state.writeChoice.option = o.what;
    const int side = state.docs.working.channel();
    state.writeChoice.channel = side;  // as the write sets it, for the question's side
    const std::vector<Question> before =
        questionsBeforeWrite(state.docs.working, state.writeChoice);
    WriteOutcome outcome;
    auto exchange = [&](LinkContext& ctx) {
        outcome = writeToModule(ctx, state.docs.working, state.writeChoice, o.file,
                                qpath(o.imageDir), before);
        return outcome.complete();
    };
    for (const Question& question : before) {
        if (!confirmedUpFront(run, ui, o.link, question)) {
            return;
        }
    }
    if (!confirmedUpFront(run, ui, o.link, writeQuestion(state.writeChoice, o.file))) {
        return;
    }
    const int comPort = commandComPort(o.link, state.comPort);
    run.exitCode = runOnline(run, ui, state, o.link, comPort, exchange);
    const bool signalled = StopSignals::caught() != 0;
    if (!outcome.complete() || signalled) {
        reportWriteOutcome(run, outcome, o.slot, side, linkAsUsed(o.link, comPort), signalled);
    }
}

void runRead(const TransferOptions& o, CliRun& run) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    // A file that could not be saved is found out before the module is read, not after.
    if (const std::optional<WriteFailure> why = unwritable(qpath(o.file))) {
        ui.showMessage("Can't save the frame file.\n" + why->text(), "File Save Error",
                       Icon::Warning);
        run.exitCode = kExitUsage;
        return;
    }
    // Reading into an existing file keeps what the read does not replace; a device or a FIFO
    // (/dev/stdout) is only written to, never read from.
    if (const QFileInfo target(qpath(o.file)); target.isFile()) {
        if (!openFrameFileForCommand(o.file, state.docs, state.comPort, run, ui)) {
            return;
        }
    } else {
        resetDocument(state.docs);
        copySavedToWorking(state.docs);
    }
    state.readChoice.slot = o.slot;
    state.readChoice.channel = o.side;
    state.readChoice.option = o.what;
    bool complete = false;
    auto exchange = [&](LinkContext& ctx) {
        complete = readFromModule(ctx, state.docs.working, state.readChoice, o.file).complete;
        return complete;
    };
    if (!confirmedUpFront(run, ui, o.link, readQuestion(state.readChoice, o.file))) {
        return;
    }
    const int comPort = commandComPort(o.link, state.comPort);
    run.exitCode = runOnline(run, ui, state, o.link, comPort, exchange);
    // A stop signal that came once the whole read was in (while saying goodbye) cut nothing
    // short: the read is kept, and the status still tells the signal.
    const bool signalledAfterRead = complete && run.exitCode > 128;
    if (run.exitCode != kExitOk && !signalledAfterRead) {
        return;  // the file stays as it was
    }
    // Saved whole or not at all; a document that fails the check is not written.
    if (!saveFrameFileAt(qpath(o.file), state.docs, comPort, ui)) {
        run.exitCode = kExitFailed;
        return;
    }
    run.out << shownName(o.file) << ": read from slot " << o.slot << ", RS-" << o.side << '\n';
}

const char* whatWord(int what) {
    return what == kOptionBasic ? "basic" : what == kOptionFrames ? "frames" : "all";
}

JsonResult verifyJson(const TransferOptions& o, const VerifyReport& report, int side) {
    JsonResult j;
    j["file"] = o.file;
    j["slot"] = o.slot;
    j["side"] = side == kChannel422 ? kChannel422 : kChannel232;
    j["what"] = whatWord(o.what);
    j["result"] = report.result == VerifyResult::Same        ? "same"
                  : report.result == VerifyResult::Different ? "different"
                                                             : "failed";
    j["differences"] = differencesJson(report.differences);
    return j;
}

void runVerify(const TransferOptions& o, CliRun& run) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    if (!openFrameFileForCommand(o.file, state.docs, state.comPort, run, ui)) {
        return;
    }
    state.verifyChoice.slot = o.slot;
    state.verifyChoice.option = o.what;
    VerifyReport report;
    auto refuse = [&] {
        run.exitCode = kExitFailed;
        if (o.json) {
            printJson(run.out, verifyJson(o, report, state.docs.working.channel()));
        }
    };
    // Compared with what write would send, so taken only when write would take it.
    if (!frameFileOrForced(o.file, run, o.force, "verify")) {
        refuse();
        return;
    }
    // Frames that fail the consistency check give no download image to compare: refused
    // before connecting, as write refuses them.
    if (o.what != kOptionBasic && !checkResponseFrames(state.docs.working, ui)) {
        run.err << "tarn-frame: " << shownName(o.file)
                << " fails the consistency check: nothing compared (tarn-frame check says "
                   "more)\n";
        refuse();
        return;
    }
    auto exchange = [&](LinkContext& ctx) {
        report = verifyModule(ctx, state.docs.working, state.verifyChoice);
        return report.result == VerifyResult::Same;
    };
    run.exitCode =
        runOnline(run, ui, state, o.link, commandComPort(o.link, state.comPort), exchange);
    if (o.json) {
        printJson(run.out, verifyJson(o, report, state.docs.working.channel()));
    } else if (report.result != VerifyResult::Failed) {
        printLines(run.out, verifyReportText(report));
    }
}

// Serves both commands, with start choosing the question and the action together so that the user
// confirms what is really done.
void runRunOrStop(const TransferOptions& o, CliRun& run, bool start) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    state.runStopChoice.slot = o.slot;
    state.runStopChoice.channel = o.side;
    auto exchange = [&](LinkContext& ctx) {
        return start ? runChannel(ctx, o.slot, o.side) : stopChannel(ctx, o.slot, o.side, true);
    };
    const Question question = start ? runQuestion(o.slot, o.side) : stopQuestion(o.slot, o.side);
    if (!confirmedUpFront(run, ui, o.link, question)) {
        return;
    }
    // There is no frame file here to supply a COM port, so 0 is passed in its place.
    run.exitCode = runOnline(run, ui, state, o.link, commandComPort(o.link, 0), exchange);
}

void addSide(CLI::App& sub, int& side) {
    // The parser keeps a reference to side and writes it during parsing, so it has to outlive this
    // call. Any value but the two channels is refused there, which spares the commands a check of
    // their own.
    sub.add_option("--side", side, "232 (RS-232C) or 422 (RS-422)")
        ->required()
        ->check(CLI::IsMember({kChannel232, kChannel422}));
}

// For the commands that change something, the module or the file, the choice has to be spelled
// out. Verify registers its own --what because it may be left out there.
void addWhat(CLI::App& sub, int& what) {
    addChoiceOption(sub, "--what", what,
                    {{"basic", kOptionBasic}, {"frames", kOptionFrames}, {"all", kOptionAll}},
                    "basic parameters, frames or all")
        ->required();
}

}  // namespace

void addTransferCommands(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<TransferOptions>();

    CLI::App* write = app.add_subcommand(
        "write",
        "Write FILE's basic parameters and/or frames into a slot (the side FILE describes)");
    write->add_option("FILE", o->file, "frame file (*.frm)")->required();
    addSlotOption(*write, o->slot);
    addWhat(*write, o->what);
    nonEmpty(write->add_option("--image-dir", o->imageDir,
                               "directory for frame.dwn (default: the current directory)"));
    write->add_flag("--force", o->force, "write FILE even when it does not look like a frame file");
    addLinkOptions(*write, o->link);
    write->callback([o, &run] { runWrite(*o, run); });

    CLI::App* read = app.add_subcommand(
        "read", "Read basic parameters and/or frames of a slot and side into FILE");
    read->add_option("FILE", o->file, "frame file (*.frm), created when missing")->required();
    addSlotOption(*read, o->slot);
    addSide(*read, o->side);
    addWhat(*read, o->what);
    addLinkOptions(*read, o->link);
    read->callback([o, &run] { runRead(*o, run); });

    CLI::App* verify = app.add_subcommand(
        "verify",
        "Compare what a slot holds on the side FILE describes with what a write of FILE sends");
    verify->add_option("FILE", o->file, "frame file (*.frm)")->required();
    addSlotOption(*verify, o->slot);
    CLI::Option* verifyWhat =
        addChoiceOption(*verify, "--what", o->what,
                        {{"basic", kOptionBasic}, {"frames", kOptionFrames}, {"all", kOptionAll}},
                        "basic parameters, frames or all (default all)");
    verify->add_flag("--json", o->json, "print the result as JSON on standard output");
    verify->add_flag("--force", o->force,
                     "verify FILE even when it does not look like a frame file");
    addLinkOptions(*verify, o->link);
    verify->callback([o, verifyWhat, &run] {
        if (verifyWhat->count() == 0) {
            o->what = kOptionAll;
        }
        runVerify(*o, run);
    });

    CLI::App* start = app.add_subcommand("run", "Start the communication of a side");
    addSlotOption(*start, o->slot);
    addSide(*start, o->side);
    addLinkOptions(*start, o->link);
    start->callback([o, &run] { runRunOrStop(*o, run, true); });

    CLI::App* stop = app.add_subcommand("stop", "Stop the communication of a side");
    addSlotOption(*stop, o->slot);
    addSide(*stop, o->side);
    addLinkOptions(*stop, o->link);
    stop->callback([o, &run] { runRunOrStop(*o, run, false); });
}

}  // namespace tarn
