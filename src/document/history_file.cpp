/*
 * Loads and stores the history record's bytes as one small file, leaving the file handling to the
 * whole-file helpers and a failed save's message to the caller's Ui.
 */
#include "document/history_file.h"

#include <QDir>

#include "document/whole_file.h"

namespace tarn {

QString historyFilePath(const QString& directory) {
    if (directory.isEmpty()) {
        return QString::fromLatin1(kHistoryFileName);
    }
    return QDir(directory).filePath(QString::fromLatin1(kHistoryFileName));
}

bool readHistoryFile(HistoryRecord& history, const QString& directory) {
    // Read into a new record: its zeroed bytes supply the rest of a short file, and assigning it
    // also drops a long path the old record kept beside its bytes.
    HistoryRecord read;
    if (readLeadingBytes(historyFilePath(directory), read.bytes) < 0) {
        history.clear();
        return false;
    }
    history = read;
    return true;
}

bool writeHistoryFile(const HistoryRecord& history, const QString& directory) {
    return writeWholeFile(historyFilePath(directory), history.bytes);
}

bool saveHistoryFile(const HistoryRecord& history, const QString& directory, Ui& ui) {
    std::string why;
    if (writeWholeFile(historyFilePath(directory), history.bytes, why)) {
        return true;
    }
    ui.showMessage("Can't save the history file.\n" + why, "File Save Error", Icon::Warning,
                   Buttons::Ok);
    return false;
}

}  // namespace tarn
