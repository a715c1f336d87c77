/*
 * Compares two frame files and reports the differences as text or as one JSON object.
 * addDiffCommand registers the options, and its callback runs runDiff, which opens both files
 * through openForDiff, compares the working copies and sets the exit status before it prints
 * anything. Differences in parameters and frames always count; other differing bytes count only
 * with --bytes. Messages from opening go to the error stream, so standard output holds the result
 * alone.
 */
#include "cli/diff_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

#include "cli/cli_run.h"
#include "cli/difference_json.h"
#include "cli/file_commands.h"
#include "cli/terminal_text.h"
#include "cli/terminal_ui.h"
#include "editing/document_diff.h"

namespace tarn {

namespace {

struct DiffOptions {
    std::string first;
    std::string second;
    bool bytes = false;  // the other differing bytes count and are listed
    bool force = false;  // take files that do not look like frame files
    bool json = false;
};

// otherByteCount is given with or without --bytes, so a reader can tell that unlisted bytes
// differ. The otherBytes key exists only with --bytes, as an empty array when there are none.
JsonResult diffJson(const DiffOptions& o, const DocumentDiff& diff, const CompareWords& words,
                    bool same) {
    JsonResult j;
    j["first"] = o.first;
    j["second"] = o.second;
    j["same"] = same;
    j["differences"] = differencesJson(diff.differences, words);
    j["otherByteCount"] = diff.otherByteCount;
    if (o.bytes) {
        JsonResult runs = JsonResult::array();
        for (const ByteRun& r : diff.otherBytes) {
            runs.push_back({{"offset", r.offset},
                            {"length", r.length},
                            {"record", r.record ? JsonResult(*r.record) : JsonResult(nullptr)},
                            {"defined", r.defined},
                            {"field", r.field},
                            {"first", r.first},
                            {"second", r.second},
                            {"text", byteRunText(r, words)}});
        }
        j["otherBytes"] = runs;
    }
    return j;
}

// Opens FILE for the comparison; false (the exit status set) when it cannot be, or when it is
// not a frame file and --force was not given: a diff of junk helps no one, and exit status 1
// means "they differ".
bool openForDiff(const std::string& file, const DiffOptions& o, CliRun& run, Ui& ui,
                 Documents& docs, int& comPort) {
    if (!openFrameFileForCommand(file, docs, comPort, run, ui)) {
        return false;
    }
    // This looks at the file on disk again, by its path, not at the opened document. With --force
    // it only warns.
    if (!frameFileOrForced(file, run, o.force, "diff")) {
        run.exitCode = kExitUsage;
        return false;
    }
    return true;
}

void runDiff(const DiffOptions& o, CliRun& run) {
    TerminalUi ui(run.err);
    Documents a;
    Documents b;
    int comA = 0;
    int comB = 0;
    // The second file is not opened when the first fails, so only the first problem is reported;
    // openForDiff has set the exit status by then.
    if (!openForDiff(o.first, o, run, ui, a, comA) || !openForDiff(o.second, o, run, ui, b, comB)) {
        return;
    }
    const DocumentDiff diff = diffDocuments(a.working, comA, b.working, comB);
    CompareWords words;
    words.first = o.first;
    words.second = o.second;
    words.againstModule = false;

    const bool listBytes = o.bytes && !diff.otherBytes.empty();
    // Two files that differ in 3 other bytes only are the same without --bytes, and the text
    // mentions the 3 bytes. With --bytes the same files give kExitFailed and the bytes are listed.
    const bool same = diff.differences.empty() && !listBytes;
    run.exitCode = same ? kExitOk : kExitFailed;
    if (o.json) {
        printJson(run.out, diffJson(o, diff, words, same));
        return;
    }
    const std::string count =
        std::to_string(diff.otherByteCount) + (diff.otherByteCount == 1 ? " byte" : " bytes");
    if (diff.differences.empty()) {
        run.out << shownName(o.first) << " and " << shownName(o.second)
                << " describe the same basic parameters and frames.";
        // The verb agrees with the count: "1 byte outside them differs", "3 bytes outside them
        // differ". The line ends in a colon only when the list follows.
        if (diff.otherByteCount > 0) {
            run.out << ' ' << count << " outside them differ"
                    << (diff.otherByteCount == 1 ? "s" : "")
                    << (o.bytes ? ":" : " (--bytes lists them).");
        }
        run.out << '\n';
    } else {
        run.out << shownName(o.first) << " and " << shownName(o.second) << " differ:\n";
        for (const Difference& d : diff.differences) {
            run.out << printable(differenceText(d, words)) << '\n';
        }
        if (listBytes) {
            run.out << count << " outside these differ" << (diff.otherByteCount == 1 ? "s" : "")
                    << ":\n";
        }
    }
    if (listBytes) {
        for (const ByteRun& r : diff.otherBytes) {
            run.out << printable(byteRunText(r, words)) << '\n';
        }
    }
}

}  // namespace

void addDiffCommand(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<DiffOptions>();
    CLI::App* diff = app.add_subcommand(
        "diff", "Show what differs between two frame files; exit 0 when they describe the same");
    diff->add_option("A", o->first, "frame file (*.frm)")->required();
    diff->add_option("B", o->second, "frame file (*.frm) to compare with A")->required();
    diff->add_flag("--bytes", o->bytes,
                   "also list the differing bytes a write does not send as fields (records not "
                   "defined, bytes behind a text's end, computed fields); they then count");
    diff->add_flag("--force", o->force, "compare files that do not look like frame files");
    diff->add_flag("--json", o->json, "print the result as JSON on standard output");
    // The lambda holds its own share of the options, because the parser writes into them after
    // this function has returned. run is held by reference and has to outlive app.
    diff->callback([o, &run] { runDiff(*o, run); });
}

}  // namespace tarn
