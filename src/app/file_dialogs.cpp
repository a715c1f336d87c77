/*
 * Asks for a frame file's path and records it in the history record. runOpenDialog() and
 * runSaveAsDialog() pass the record's present path to a FileDialogs, and storeChoice() writes the
 * answer back. An empty string stands for a cancelled dialog all the way through and leaves the
 * record untouched. No frame file is read or written here.
 */
#include "app/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "document/frame_file.h"

namespace tarn {

// The path is cleaned and both texts are stored in the local 8-bit encoding: "/data/x/../line.frm"
// gives the path "/data/line.frm" and the title "line.frm".
bool storeChoice(const QString& chosen, HistoryRecord& history) {
    if (chosen.isEmpty()) {
        return false;
    }
    // Any length: a path the record cannot hold is kept beside it (history_record.h).
    history.setPath(QDir::cleanPath(chosen).toLocal8Bit().toStdString());
    // The title only marks the document as titled and names it; a long name is cut to fit.
    history.setTitle(QFileInfo(chosen).fileName().toLocal8Bit().toStdString());
    return true;
}

void configureFrameFileDialog(QFileDialog& dialog, FrameFileDialog kind, const QString& current) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The last parenthesised part is the pattern; the user sees only what comes before it.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters({"Frame Files (*.FRM) (*.frm *.FRM)", "ASCII Files (*.ASC) (*.asc *.ASC)",
                           "All Files (*.*) (*)"});
    // Has to be the same string as the entry in the list above, or no filter is selected.
    dialog.selectNameFilter("Frame Files (*.FRM) (*.frm *.FRM)");
    // Added to a name typed without an extension, so "line" becomes "line.frm".
    dialog.setDefaultSuffix("frm");
    // AnyFile lets the Open dialog accept a name that does not exist; openPath() needs this to
    // reach its own question about creating the file.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (kind == FrameFileDialog::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setWindowTitle("Open");
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog itself asks before overwriting; saveAsPath() makes no check of its own.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.setWindowTitle("Save As");
    }
    if (!current.isEmpty()) {
        QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
}

QString QtFileDialogs::openPath(const QString& current) {
    QString start = current;
    for (;;) {
        QFileDialog dialog(owner_);
        configureFrameFileDialog(dialog, FrameFileDialog::Open, start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        QString chosen = dialog.selectedFiles().first();
        if (QFileInfo::exists(chosen)) {
            return chosen;
        }
        QString text =
            QDir::toNativeSeparators(chosen) + "\nThis file does not exist.\nCreate the file?";
        if (ui_.showMessage(text.toStdString(), "Open", Icon::Question, Buttons::YesNo) ==
            Answer::Yes) {
            return chosen;
        }
        // After No the loop shows a new dialog with the refused name filled in, so the user can
        // correct it.
        start = chosen;
    }
}

QString QtFileDialogs::saveAsPath(const QString& current) {
    QFileDialog dialog(owner_);
    configureFrameFileDialog(dialog, FrameFileDialog::SaveAs, current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

// The record changes as soon as a path is chosen, before the file is opened. FileCommands::open()
// keeps a copy for putting it back.
bool runOpenDialog(FileDialogs& dialogs, HistoryRecord& history) {
    return storeChoice(dialogs.openPath(historyPath(history)), history);
}

bool runSaveAsDialog(FileDialogs& dialogs, HistoryRecord& history) {
    return storeChoice(dialogs.saveAsPath(historyPath(history)), history);
}

}  // namespace tarn
