#pragma once

// The file "frame.dwn" that holds the download image between its compilation and the send.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/frame_document.h"
#include "seams/user_seam.h"

namespace tarn {

inline constexpr const char* kDownloadImageName = "frame.dwn";

// Where "frame.dwn" lives: in `directory`, or the current directory when it is empty.
QString downloadImagePath(const QString& directory = QString());

// Check, layout pass (changing `working`) and "frame.dwn" written whole or not at all; an
// older file stays as it was after any failure. Gives false after showing its message.
bool writeDownloadImage(FrameDocument& working, Ui& ui, const QString& directory = QString());

// The same, written to any file path.
bool writeDownloadImageTo(FrameDocument& working, Ui& ui, const QString& filePath);

// Whether "frame.dwn" could be written in `directory` now (looked at, nothing written), so a
// command finds out before it talks to the module; false after the message writeDownloadImage
// would show.
bool downloadImageWritable(Ui& ui, const QString& directory = QString());

// The imageLength + 2 bytes of "frame.dwn", or nothing after showing its message.
std::optional<std::vector<std::uint8_t>> loadDownloadImage(const FrameDocument& working, Ui& ui,
                                                           const QString& directory = QString());

}  // namespace tarn
