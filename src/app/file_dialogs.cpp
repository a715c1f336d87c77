#include "app/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "document/frame_file.h"

namespace tarn {

namespace {

// The record keeps at most 79 bytes of the path; a longer one cannot be kept, and a cut
// one would name another file.
constexpr qsizetype kPathLimit = kHistoryPathSize - 1;

}  // namespace

bool storeChoice(const QString& chosen, Ui& ui, HistoryRecord& history) {
    if (chosen.isEmpty()) {
        return false;
    }
    QByteArray path = QDir::cleanPath(chosen).toLocal8Bit();
    if (path.size() > kPathLimit) {
        ui.showMessage("The path of the frame file is too long: at most 79 characters fit.",
                       "File Name Error", Icon::Warning);
        return false;
    }
    history.setPath(path.toStdString());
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
    dialog.selectNameFilter("Frame Files (*.FRM) (*.frm *.FRM)");
    dialog.setDefaultSuffix("frm");
    dialog.setFileMode(QFileDialog::AnyFile);
    if (kind == FrameFileDialog::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setWindowTitle("Open");
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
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

bool runOpenDialog(FileDialogs& dialogs, Ui& ui, HistoryRecord& history) {
    return storeChoice(dialogs.openPath(historyPath(history)), ui, history);
}

bool runSaveAsDialog(FileDialogs& dialogs, Ui& ui, HistoryRecord& history) {
    return storeChoice(dialogs.saveAsPath(historyPath(history)), ui, history);
}

}  // namespace tarn
