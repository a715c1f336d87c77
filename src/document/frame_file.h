#pragma once

// Frame files ("*.frm"): the document image with the COM port folded into the channel word.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/frame_document.h"
#include "document/history_record.h"
#include "seams/user_seam.h"

namespace tarn {

// The factor the channel word is multiplied by in a file: 1, 10, 20, 30 for COM1..COM4.
std::uint16_t comPortFactor(int comPort);

// Splits a stored channel word into the COM port (the return value) and the channel.
int decodeChannelWord(std::uint16_t stored, std::uint16_t& channel);

// The channel word as a file stores it, in 16-bit arithmetic.
std::uint16_t encodeChannelWord(std::uint16_t channel, int comPort);

// Reads the frame file named by the history record's path into the saved copy and selects
// the COM port it was saved with. On failure shows its message, empties the history record
// and gives false, leaving the saved copy as it was.
bool openFrameFile(Documents& docs, HistoryRecord& history, int& comPort, Ui& ui);

// The same for any path; the history record is not touched.
bool openFrameFileAt(const QString& path, Documents& docs, int& comPort, Ui& ui);

// Checks and lays out the working copy, makes it the saved copy and writes it to the file
// named by the history record's path. The old file stays intact until the new one is
// complete; after any failure both copies are as they were and false is given.
bool saveFrameFile(Documents& docs, const HistoryRecord& history, int comPort, Ui& ui);

// The same for any path.
bool saveFrameFileAt(const QString& path, Documents& docs, int comPort, Ui& ui);

bool isUntitled(const HistoryRecord& history);

// The window caption naming the current file: "TEXT (untitled.frm)" or "TEXT (PATH)".
std::string titleCaption(std::string_view text, const HistoryRecord& history);

// The history record's path as a file name.
QString historyPath(const HistoryRecord& history);

}  // namespace tarn
