#pragma once

// The history file "dezi_his.dat": the 94 bytes of the history record, nothing else.

#include <QString>

#include "document/history_record.h"
#include "seams/user_seam.h"

namespace tarn {

inline constexpr const char* kHistoryFileName = "dezi_his.dat";

// "dezi_his.dat" in `directory`, or in the current directory when it is empty.
QString historyFilePath(const QString& directory = QString());

// Reads the record; a short file fills only what it has and the rest is zero. A missing or
// unreadable file is no error: the record is then empty (untitled). Gives whether it read.
bool readHistoryFile(HistoryRecord& history, const QString& directory = QString());

// Writes the record whole or not at all. Failure is silent; gives whether it was written.
bool writeHistoryFile(const HistoryRecord& history, const QString& directory = QString());

// The same at exit: a failure shows "Can't save the history file." with the file and the
// system's reason on a second line; the old file stays as it was.
bool saveHistoryFile(const HistoryRecord& history, const QString& directory, Ui& ui);

}  // namespace tarn
