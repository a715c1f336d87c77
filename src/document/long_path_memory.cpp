/*
 * Carries a path too long for the history record from one run to the next through the user's
 * settings. keepLongPath stores it with the history file it belongs to, and recallLongPath puts it
 * back when both that file and the record's title match. There is one entry, so storing a path
 * replaces one kept for another history file.
 */
#include "document/long_path_memory.h"

#include <QFileInfo>

#include "document/history_file.h"
#include "settings/user_settings.h"

namespace tarn {

namespace {

constexpr const char* kGroup = "history";
constexpr const char* kHistoryFileKey = "history/historyFile";
constexpr const char* kPathKey = "history/path";

// Made absolute so that the same history file compares equal however its directory was given.
QString historyFileKey(const QString& filesDir) {
    return QFileInfo(historyFilePath(filesDir)).absoluteFilePath();
}

// The title the record keeps for `path`: the file name, cut to fit.
std::string titleOf(const QString& path) {
    // Passing the name through a record cuts it exactly as the stored title was cut, so the two
    // can be compared.
    HistoryRecord record;
    record.setTitle(QFileInfo(path).fileName().toLocal8Bit().toStdString());
    return record.title();
}

}  // namespace

std::optional<KeptPath> SettingsLongPathMemory::load() const {
    const UserSettings user = openUserSettings(file_);
    if (!user.settings) {
        return std::nullopt;
    }
    KeptPath kept{user.settings->value(kHistoryFileKey).toString(),
                  user.settings->value(kPathKey).toString()};
    // Half an entry is useless: without the history file the path cannot be matched.
    if (kept.historyFile.isEmpty() || kept.path.isEmpty()) {
        return std::nullopt;
    }
    return kept;
}

void SettingsLongPathMemory::store(const std::optional<KeptPath>& kept) {
    UserSettings user = openUserSettings(file_);
    if (!user.writable()) {
        return;  // left as it is, like every other failure to keep the path
    }
    if (kept) {
        user.settings->setValue(kHistoryFileKey, kept->historyFile);
        user.settings->setValue(kPathKey, kept->path);
    } else {
        // Removes both keys at once, as they share this group.
        user.settings->remove(kGroup);
    }
    std::string unused;
    saveUserSettings(user, unused);
}

void recallLongPath(HistoryRecord& history, const QString& filesDir, const LongPathMemory& memory) {
    // A path already present wins, and without a title there is nothing to check a kept path
    // against.
    if (!history.path().empty() || history.title().empty()) {
        return;
    }
    const std::optional<KeptPath> kept = memory.load();
    if (kept && kept->historyFile == historyFileKey(filesDir) &&
        titleOf(kept->path) == history.title()) {
        history.setPath(kept->path.toLocal8Bit().toStdString());
    }
}

void keepLongPath(const HistoryRecord& history, const QString& filesDir, LongPathMemory& memory) {
    const QString historyFile = historyFileKey(filesDir);
    if (!history.holdsPath()) {
        memory.store(KeptPath{historyFile, QString::fromLocal8Bit(history.path())});
        return;
    }
    const std::optional<KeptPath> kept = memory.load();
    // An entry kept for another history file must survive this.
    if (kept && kept->historyFile == historyFile) {
        memory.store(std::nullopt);
    }
}

}  // namespace tarn
