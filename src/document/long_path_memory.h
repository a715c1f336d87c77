#pragma once

// A current file's path too long for the history record, kept in the user's settings for
// the next start. The history file then holds an empty path beside the file's title; the
// settings hold the full path together with the history file it belongs to, so that no
// other history file takes it.

#include <QString>
#include <optional>

#include "document/history_record.h"

namespace tarn {

struct KeptPath {
    QString historyFile;  // absolute path of the history file
    QString path;         // the frame file's full path
    bool operator==(const KeptPath&) const = default;
};

class LongPathMemory {
  public:
    virtual ~LongPathMemory() = default;
    virtual std::optional<KeptPath> load() const = 0;
    // Keeps `kept`, or forgets what was kept when it is empty.
    virtual void store(const std::optional<KeptPath>& kept) = 0;
};

// In the user's settings (see settings/user_settings.h): group [history], keys historyFile and
// path. A settings file that cannot be written loses the path without a word, as a history
// file that cannot be written does; one that may not be written (damaged, or no regular file)
// is left as it is.
class SettingsLongPathMemory : public LongPathMemory {
  public:
    // The user's settings file.
    SettingsLongPathMemory() = default;
    // A settings file of its own (tests).
    explicit SettingsLongPathMemory(QString file) : file_(std::move(file)) {}

    std::optional<KeptPath> load() const override;
    void store(const std::optional<KeptPath>& kept) override;

  private:
    QString file_;  // empty: the user's settings
};

// After the history file in `filesDir` was read: a record that names its file by the title
// alone takes the path kept for this history file, if that path's file has this title.
void recallLongPath(HistoryRecord& history, const QString& filesDir, const LongPathMemory& memory);

// After the history file in `filesDir` was written: keeps the record's path when the record
// cannot hold it, otherwise forgets a path kept for this history file.
void keepLongPath(const HistoryRecord& history, const QString& filesDir, LongPathMemory& memory);

}  // namespace tarn
