#pragma once

// tarn-frame's commands on frame files: new, show, check, compile.

#include <iosfwd>

#include "document/frame_document.h"

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addFileCommands(CLI::App& app, CliRun& run);

// What `show` prints for a document opened with COM port `comPort`.
void printDocument(std::ostream& out, const FrameDocument& doc, int comPort);

}  // namespace tarn
