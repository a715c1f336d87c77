/*
 * Converts frame files to JSON text and back. Export opens the document, checks that the file may
 * be exported and writes the text to standard output or a file. Import parses the text into the
 * working copy of a new document and then saves that as a frame file, with the save as its last
 * step, so earlier errors leave the output alone. Each failure handled here sets run.exitCode and
 * returns at once.
 */
#include "cli/text_commands.h"

#include <CLI/CLI.hpp>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <ostream>
#include <string>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/file_commands.h"
#include "cli/terminal_text.h"
#include "cli/terminal_ui.h"
#include "document/frame_file.h"
#include "document/whole_file.h"
#include "editing/frame_json.h"

namespace tarn {

namespace {

// A text form of a full document is well under a megabyte; anything far larger is not one.
constexpr qint64 kMaxTextSize = 16 * 1024 * 1024;

struct TextOptions {
    std::string input;
    std::string output;
    bool force = false;  // import: replace an existing output file; export: take any file
};

void runExport(const TextOptions& o, CliRun& run) {
    TerminalUi ui(run.err);
    Documents docs;
    int comPort = 0;
    if (!openFrameFileForCommand(o.input, docs, comPort, run, ui)) {
        return;
    }
    // Comes before the text is made or written, so a refused input leaves an existing output file
    // as it was.
    if (!frameFileOrForced(o.input, run, o.force, "export")) {
        run.exitCode = kExitFailed;
        return;
    }
    std::string text = exportFrameJson(docs.working, comPort);
    // Only the JSON goes to standard output; messages go to run.err, so the output can be piped.
    if (o.output.empty()) {
        run.out << text;
        run.exitCode = kExitOk;
        return;
    }
    // A view into `text`, not a copy, so `text` must stay unchanged until the write is done.
    auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                               text.size());
    std::string why;
    if (!writeWholeFile(qpath(o.output), bytes, why)) {
        ui.showMessage("Can't write " + o.output + ".\n" + why, "Export Error", Icon::Warning,
                       Buttons::Ok);
        run.exitCode = kExitFailed;
        return;
    }
    run.exitCode = kExitOk;
}

void runImport(const TextOptions& o, CliRun& run) {
    if (!o.force && QFileInfo::exists(qpath(o.output))) {
        run.err << "tarn-frame: " << shownName(o.output) << " exists (use --force to replace it)\n";
        run.exitCode = kExitFailed;
        return;
    }
    // Made without answerYes, so a question put during the import or the save is answered No or
    // Cancel.
    TerminalUi ui(run.err);
    QFile in(qpath(o.input));
    if (!in.open(QIODevice::ReadOnly)) {
        ui.showMessage(
            "Can't open " + o.input + ".\n" + o.input + ": " + in.errorString().toStdString(),
            "Import Error", Icon::Warning, Buttons::Ok);
        run.exitCode = kExitUsage;
        return;
    }
    // Asks for one byte more than the limit: a file of exactly 16 MiB passes, and a larger one is
    // noticed without being loaded whole.
    QByteArray text = in.read(kMaxTextSize + 1);
    if (text.size() > kMaxTextSize) {
        ui.showMessage(o.input + " is too large for a frame document's text.", "Import Error",
                       Icon::Warning, Buttons::Ok);
        run.exitCode = kExitFailed;
        return;
    }
    Documents docs;
    resetDocument(docs);
    // The import fills docs.working, so the reset must come first for the working copy to start
    // from the new document.
    copySavedToWorking(docs);
    int comPort = 0;
    // The size is passed along, so a zero byte in the file does not cut the text short.
    if (!importFrameJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                         docs.working, comPort, ui)) {
        run.exitCode = kExitFailed;
        return;
    }
    // Check and layout pass as on Save; nothing is written when the check fails.
    if (!saveFrameFileAt(qpath(o.output), docs, comPort, ui)) {
        run.exitCode = kExitFailed;
        return;
    }
    run.out << shownName(o.output) << ": " << docs.saved.frameCount() << " frames\n";
    run.exitCode = kExitOk;
}

}  // namespace

void addTextCommands(CLI::App& app, CliRun& run) {
    // Both subcommands write into this one object, and each callback shares ownership of it, so it
    // outlives this function.
    auto o = std::make_shared<TextOptions>();

    CLI::App* exp = app.add_subcommand(
        "export", "Write a frame file as JSON text (to standard output without -o)");
    exp->add_option("FILE", o->input, "frame file (*.frm)")->required();
    exp->add_option("-o,--output", o->output, "JSON file to write");
    exp->add_flag("--force", o->force, "export FILE even when it does not look like a frame file");
    exp->callback([o, &run] { runExport(*o, run); });

    CLI::App* imp = app.add_subcommand(
        "import", "Build a frame file from its JSON text; nothing is written on any error");
    imp->add_option("IN", o->input, "JSON text of a frame document")->required();
    imp->add_option("-o,--output", o->output, "frame file to write")->required();
    imp->add_flag("--force", o->force, "replace the frame file if it exists");
    imp->callback([o, &run] { runImport(*o, run); });
}

}  // namespace tarn
