#pragma once

// tarn-frame's commands on frame files: new, show, check, compile.

#include <iosfwd>
#include <string>
#include <string_view>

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

// Whether a command goes on with FILE: a frame file, or with `force` any file (after the words
// of looksLikeFrameFile as a warning). Without `force` an odd file is refused, the message
// saying that --force would `verb` it all the same.
bool frameFileOrForced(const std::string& file, CliRun& run, bool force, std::string_view verb);

}  // namespace tarn
