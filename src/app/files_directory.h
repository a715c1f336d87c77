#pragma once

// Where the history file and "frame.dwn" live: the current directory, or the user's state
// directory when the current one cannot be written (a launcher started from a read-only
// place).

#include <QString>
#include <functional>

namespace tarn {

// "$XDG_STATE_HOME/tarn-frame-editor", by default "~/.local/state/tarn-frame-editor".
QString userStateDirectory(const QString& xdgStateHome, const QString& home);

// An empty string (the current directory) when `currentDir` is writable, otherwise the
// user's state directory, created if missing.
QString chooseFilesDirectory(const QString& currentDir, const QString& xdgStateHome,
                             const QString& home,
                             const std::function<bool(const QString&)>& isWritable);

// The same for this process.
QString chooseFilesDirectory();

}  // namespace tarn
