#pragma once

// A frame file carries no signature. A file is taken for one when it holds exactly the
// document's 24100 bytes and every field holds a value the editor itself can produce; any
// other file (a text, a JSON export, a truncated copy) is "odd": the editor warns before
// opening it, `tarn-frame check` fails and `tarn-frame write` refuses it.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "seams/user_seam.h"

namespace tarn {

// The first field of a file's bytes (as stored: the channel word still carries the COM port
// factor) that no frame file holds, in words such as "station 40" or "record 3 segment 2
// kind 9"; nothing when the bytes look like a frame file.
std::optional<std::string> firstOddField(std::span<const std::uint8_t> fileBytes);

// The same for the file at `path`; nothing as well when it cannot be read (opening it then
// reports that).
std::optional<std::string> examineFrameFile(const QString& path);

// Before the editor opens `path`: nothing is asked for a frame file; for an odd one the
// user is warned, naming the file and its first odd field, and may still open it. Gives
// whether to open it.
bool confirmFrameFile(const QString& path, Ui& ui);

}  // namespace tarn
