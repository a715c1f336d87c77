#pragma once

// File > Export Wireshark dissector...: Qt's own save dialog for a Lua file (in the frame
// file's folder, "tarn_frames.lua" at first), then the dissector of the working document
// written whole (monitor/wireshark_dissector.h), and a message that says how to load it.

#include <QString>

class QFileDialog;
class QWidget;

namespace tarn {

class FrameDocument;
class Ui;

// The dialog's filter, default suffix and starting file; `framePath` is the frame file's path
// (empty for an untitled document).
void configureDissectorDialog(QFileDialog& dialog, const QString& framePath);

// Asks where to write the dissector of `doc`, writes it and says so; false when the user
// cancels or the file could not be written (said in a message too).
bool exportDissector(QWidget* owner, const FrameDocument& doc, const QString& framePath, Ui& ui);

}  // namespace tarn
