#pragma once

// tarn-frame's commands on frame files: new, show, check, compile.

#include <iosfwd>
#include <string>

#include "document/frame_document.h"

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;
class Ui;

void addFileCommands(CLI::App& app, CliRun& run);

// Opens FILE into both copies with the COM port it was saved with. A file that cannot be
// opened has shown its message and makes the command a usage error (exit 2).
bool openFrameFileForCommand(const std::string& file, Documents& docs, int& comPort, CliRun& run,
                             Ui& ui);

// False, after "tarn-frame: FILE is not a frame file: FIELD" (and `hint`), when FILE does not
// hold a frame file's bytes (see editing/frame_file_check.h).
bool looksLikeFrameFile(const std::string& file, CliRun& run, const std::string& hint = {});

// What `show` prints for a document opened with COM port `comPort`; with `layout`, each frame's
// layout as well.
void printDocument(std::ostream& out, const FrameDocument& doc, int comPort, bool layout = false);

}  // namespace tarn
