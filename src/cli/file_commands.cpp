/*
 * Implements the show, check, compile and new commands on frame files, and the opening and file
 * checks that other commands share. The first three go through runOnFile, which opens the file,
 * fills the working copy and takes the exit status from the command's function; new builds its
 * document from scratch in runNew. Results go to run.out and complaints to run.err. The four
 * commands write their options into one shared FileOptions.
 */
#include "cli/file_commands.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/document_json.h"
#include "cli/document_text.h"
#include "cli/json_output.h"
#include "cli/message_log.h"
#include "cli/sample_document.h"
#include "cli/terminal_text.h"
#include "cli/terminal_ui.h"
#include "document/document_passes.h"
#include "document/download_image_file.h"
#include "document/frame_file.h"
#include "editing/frame_file_check.h"
#include "editing/frame_warnings.h"
#include "editing/shown_record.h"
#include "serial/com_port.h"

namespace tarn {

namespace {

struct FileOptions {
    std::string file;
    std::string output = kDownloadImageName;
    std::string port;  // new: --port COMn
    int com = 0;       // new: --com N, the older spelling of --port; 0 when not given
    bool sample = false;
    bool force = false;   // new: replace FILE; show, compile: take a file that is not a frame file
    // -1 stands for the whole document; the option itself accepts only 0 and up.
    int frame = -1;       // show: only this record
    bool layout = false;  // show: each frame's layout too
    bool strict = false;  // check: warnings fail the check
    bool json = false;    // show, check: the result as JSON on standard output
};

// What a command does with FILE once it is open in both copies; gives the exit status.
using FileCommand = int (*)(const FileOptions& o, CliRun& run, Ui& ui, Documents& docs,
                            int comPort);

// Opens FILE (an unreadable one ends the command with exit 2), then runs `command` on it.
void runOnFile(const FileOptions& o, CliRun& run, FileCommand command) {
    TerminalUi ui(run.err);
    Documents docs;
    int comPort = 0;
    // When opening fails, the exit status is already set and must not be overwritten here.
    if (openFrameFileForCommand(o.file, docs, comPort, run, ui)) {
        run.exitCode = command(o, run, ui, docs, comPort);
    }
}

int showFile(const FileOptions& o, CliRun& run, Ui&, Documents& docs, int comPort) {
    if (!frameFileOrForced(o.file, run, o.force, "show")) {
        return kExitFailed;
    }
    if (o.frame >= 0) {
        const ConstRecordView r = docs.working.record(o.frame);
        // The JSON form takes the record as stored and says whether it is defined; only the text
        // form goes through shownRecord.
        if (o.json) {
            run.out << frameJson(r, o.frame, o.layout);
        } else {
            // A record that is no defined frame reads as the editor shows it, not as what a
            // Delete or a read left of an old frame.
            const RecordBytes shown = shownRecord(r);
            printFrame(run.out, o.frame, ConstRecordView(shown.data()), o.layout);
        }
        return kExitOk;
    }
    if (o.json) {
        run.out << documentJson(docs.working, comPort, o.layout);
    } else {
        printDocument(run.out, docs.working, comPort, o.layout);
    }
    return kExitOk;
}

// What `check` found.
struct CheckResult {
    std::optional<std::string> odd;  // not a frame file: its first odd field
    bool checked = false;            // the consistency check ran
    bool checkPassed = false;
    std::vector<ShownMessage> messages;  // what the check showed
    std::vector<FrameWarning> warnings;
    bool strict = false;

    // Warnings never change the outcome, unless --strict makes them count.
    bool passed() const { return checkPassed && !(strict && !warnings.empty()); }
};

CheckResult checkDocument(const FileOptions& o, Ui& ui, const Documents& docs) {
    CheckResult r;
    r.strict = o.strict;
    r.odd = examineFrameFile(qpath(o.file));
    // An odd file is not checked any further: checked and checkPassed stay false, so passed() is
    // false, and the messages and warnings stay empty.
    if (r.odd) {
        return r;
    }
    MessageLog log(ui);
    r.checked = true;
    r.checkPassed = checkResponseFrames(docs.working, log);
    r.messages = log.shown();
    // Gathered even when the check has failed, so that one run reports both.
    r.warnings = documentWarnings(docs.working);
    return r;
}

JsonResult checkJson(const FileOptions& o, const CheckResult& r) {
    JsonResult j;
    j["file"] = o.file;
    j["frameFile"] = !r.odd;
    j["oddField"] = r.odd ? JsonResult(*r.odd) : JsonResult(nullptr);
    j["checked"] = r.checked;
    j["checkPassed"] = r.checkPassed;
    j["messages"] = messagesJson(r.messages);
    JsonResult warnings = JsonResult::array();
    for (const FrameWarning& w : r.warnings) {
        warnings.push_back({{"record", w.record}, {"text", w.text}});
    }
    j["warnings"] = warnings;
    j["strict"] = r.strict;
    j["passed"] = r.passed();
    return j;
}

int checkFile(const FileOptions& o, CliRun& run, Ui& ui, Documents& docs, int) {
    const CheckResult r = checkDocument(o, ui, docs);
    // Standard error says the same with --json; standard output has the result instead.
    if (r.odd) {
        run.err << "tarn-frame: " << shownName(o.file) << " is not a frame file: " << *r.odd
                << '\n';
    }
    for (const FrameWarning& w : r.warnings) {
        run.err << "tarn-frame: warning: " << printable(warningLine(w)) << '\n';
    }
    // True only when --strict turns warnings into the failure; a check that failed by itself does
    // not get this line.
    if (r.checkPassed && !r.passed()) {
        run.err << "tarn-frame: " << shownName(o.file) << ": " << r.warnings.size()
                << (r.warnings.size() == 1 ? " warning" : " warnings") << " (--strict)\n";
    }
    if (o.json) {
        // The JSON is printed whether the check passed or not, while the plain text line appears
        // only on success.
        printJson(run.out, checkJson(o, r));
    } else if (r.passed()) {
        run.out << shownName(o.file) << ": check passed\n";
    }
    return r.passed() ? kExitOk : kExitFailed;
}

int compileFile(const FileOptions& o, CliRun& run, Ui& ui, Documents& docs, int) {
    if (!frameFileOrForced(o.file, run, o.force, "compile")) {
        return kExitFailed;
    }
    // Only the in-memory copy gets the layout; the frame file stays as it is.
    if (!writeDownloadImageTo(docs.working, ui, qpath(o.output))) {
        return kExitFailed;
    }
    // Read after the image is written, because the length is that of the laid-out document. An
    // image length of 1000 is reported as 1002 bytes.
    run.out << shownName(o.output) << ": " << docs.working.imageLength() + 2 << " bytes, "
            << docs.working.frameCount() << " frames\n";
    return kExitOk;
}

void runNew(const FileOptions& o, CliRun& run) {
    // Tested before anything is built, so without --force an existing file is left as it is.
    if (!o.force && QFileInfo::exists(qpath(o.file))) {
        run.err << "tarn-frame: " << shownName(o.file) << " exists (use --force to replace it)\n";
        run.exitCode = kExitFailed;
        return;
    }
    TerminalUi ui(run.err);
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    if (o.sample) {
        fillSampleDocument(docs.working);
    }
    // The port is kept counting from 0 while --com counts from 1: --com 3 gives 2. With --com
    // absent, --port decides, and with neither the port is 0, COM1.
    const int comPort = o.com > 0 ? o.com - 1 : comPortGiven(o.port, 0);
    run.exitCode = saveFrameFileAt(qpath(o.file), docs, comPort, ui) ? kExitOk : kExitFailed;
}

CLI::App* fileCommand(CLI::App& app, const char* name, const char* what,
                      std::shared_ptr<FileOptions> o) {
    CLI::App* sub = app.add_subcommand(name, what);
    sub->add_option("FILE", o->file, "frame file (*.frm)")->required();
    return sub;
}

}  // namespace

// Commands work on docs.working, so the copy made after a successful open is what they see. On
// failure the exit status is kExitUsage and the caller should simply stop.
bool openFrameFileForCommand(const std::string& file, Documents& docs, int& comPort, CliRun& run,
                             Ui& ui) {
    resetDocument(docs);
    if (!openFrameFileAt(qpath(file), docs, comPort, ui)) {
        run.exitCode = kExitUsage;
        return false;
    }
    copySavedToWorking(docs);
    return true;
}

// Reports but leaves the exit status to the caller: show and compile end with kExitFailed, diff
// with kExitUsage. The hint follows the message directly, so it has to bring its own leading
// space.
bool looksLikeFrameFile(const std::string& file, CliRun& run, const std::string& hint) {
    std::optional<std::string> odd = examineFrameFile(qpath(file));
    if (!odd) {
        return true;
    }
    run.err << "tarn-frame: " << shownName(file) << " is not a frame file: " << *odd << hint
            << '\n';
    return false;
}

bool frameFileOrForced(const std::string& file, CliRun& run, bool force, std::string_view verb) {
    if (!force) {
        return looksLikeFrameFile(file, run,
                                  " (give --force to " + std::string(verb) + " it all the same)");
    }
    // Even when forced, the file is examined, so that the user gets a warning along with the
    // result.
    if (std::optional<std::string> odd = examineFrameFile(qpath(file))) {
        run.err << "tarn-frame: warning: " << shownName(file) << " is not a frame file: " << *odd
                << '\n';
    }
    return true;
}

void addFileCommands(CLI::App& app, CliRun& run) {
    // Each callback holds a share of these options, which keeps them alive after this function
    // returns, when parsing fills them in. run is only referenced and has to outlive app.
    auto o = std::make_shared<FileOptions>();

    CLI::App* show = fileCommand(app, "show", "Print the basic parameters and the frames", o);
    show->add_option("--frame", o->frame, "print only frame N (0-63), defined or not")
        ->type_name("N")
        ->check(CLI::Range(0, kRecordCount - 1));
    show->add_flag("--layout", o->layout,
                   "print each frame's bytes as the module sends or expects them");
    show->add_flag("--force", o->force, "show FILE even when it does not look like a frame file");
    show->add_flag("--json", o->json,
                   "print the document as JSON (its text form, as export writes it)");
    show->callback([o, &run] { runOnFile(*o, run, showFile); });

    CLI::App* check = fileCommand(
        app, "check",
        "Run the consistency check; exit 0 when it passes. Frame warnings go to standard error", o);
    check->add_flag("--strict", o->strict, "fail when a frame has a warning");
    check->add_flag("--json", o->json, "print the result as JSON on standard output");
    check->callback([o, &run] { runOnFile(*o, run, checkFile); });

    CLI::App* compile = fileCommand(
        app, "compile", "Check, lay out and write the download image; FILE is not changed", o);
    compile->add_option("-o,--output", o->output, "download image to write")->capture_default_str();
    compile->add_flag("--force", o->force,
                      "compile FILE even when it does not look like a frame file");
    compile->callback([o, &run] { runOnFile(*o, run, compileFile); });

    CLI::App* create = fileCommand(app, "new", "Create a frame file holding a new document", o);
    CLI::Option* port =
        addComPortOption(*create, o->port, "COM port the file records (default COM1)");
    create->add_option("--com", o->com, "the older spelling of --port: 1 for COM1 ... 4 for COM4")
        ->type_name("N")
        ->check(CLI::Range(1, kComPortCount))
        ->excludes(port);
    create->add_flag("--sample", o->sample, "fill in a few example frames");
    create->add_flag("--force", o->force, "replace FILE if it exists");
    create->callback([o, &run] { runNew(*o, run); });
}

}  // namespace tarn
