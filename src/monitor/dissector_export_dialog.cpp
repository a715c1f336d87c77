/*
 * Asks for a path, generates the Lua script from the frame document and saves it, then tells the
 * user how to load it. configureDissectorDialog() must run before the dialog is executed, as it
 * supplies the filter, suffix, folder and suggested name. A cancelled dialog and a failed write
 * both return false, but only the failure shows a message.
 */
#include "monitor/dissector_export_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "document/whole_file.h"
#include "monitor/frame_decoder.h"
#include "monitor/wireshark_dissector.h"
#include "seams/user_seam.h"

namespace tarn {

namespace {

constexpr const char* kCaption = "Export Wireshark Dissector";
constexpr const char* kFilter = "Lua scripts (*.lua)";

}  // namespace

void configureDissectorDialog(QFileDialog& dialog, const QString& framePath) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(kCaption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With this option off, the dialog asks before an existing file is chosen for replacement.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setNameFilters({kFilter, "All Files (*)"});
    dialog.selectNameFilter(kFilter);
    // Added when the typed name has no extension: "frames" becomes "frames.lua".
    dialog.setDefaultSuffix("lua");
    // An untitled document has no folder of its own, so the current directory is used.
    dialog.setDirectory(framePath.isEmpty() ? QDir::currentPath()
                                            : QFileInfo(framePath).absolutePath());
    dialog.selectFile("tarn_frames.lua");
}

bool exportDissector(QWidget* owner, const FrameDocument& doc, const QString& framePath, Ui& ui) {
    QFileDialog dialog(owner);
    configureDissectorDialog(dialog, framePath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    const QString path = dialog.selectedFiles().first();
    const std::string source = framePath.isEmpty() ? std::string("(untitled)")
                                                   : QFileInfo(framePath).fileName().toStdString();
    const std::string script = dissectorScript(doc, source);
    std::string why;
    // This only views the script's characters as bytes, so `script` must stay alive and unchanged
    // until the write is done.
    const auto* data = reinterpret_cast<const std::uint8_t*>(script.data());
    if (!writeWholeFile(path, {data, script.size()}, why)) {
        ui.showMessage("Can't save the dissector.\n" + why, kCaption, Icon::Warning, Buttons::Ok);
        return false;
    }
    const std::string shown = QDir::toNativeSeparators(path).toStdString();
    std::string text = "The Wireshark dissector is written to " + shown +
                       ".\nOpen a pcap capture with it: wireshark -X lua_script:" + shown +
                       " capture.pcap";
    // The decoder is built just for its list of skipped frames. They do not stop the export; each
    // adds a line with its record number, name and reason to the success message.
    const FrameDecoder decoder(doc);
    for (const FrameDecoder::Skipped& s : decoder.skipped()) {
        text += "\nFrame " + std::to_string(s.record) + " " + s.name + " " + s.why +
                ": it cannot be found in a capture.";
    }
    ui.showMessage(text, kCaption, Icon::Information, Buttons::Ok);
    return true;
}

}  // namespace tarn
