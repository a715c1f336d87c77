/*
 * Chooses the directory for the program's own files from the current directory, the environment
 * and the home directory, with the writability test passed in as a function.
 */
#include "app/files_directory.h"

#include <QDir>
#include <QFileInfo>

namespace tarn {

// With the home "/home/u", an empty or relative `xdgStateHome` gives
// "/home/u/.local/state/tarn-frame-editor", while "/var/s" gives "/var/s/tarn-frame-editor".
QString userStateDirectory(const QString& xdgStateHome, const QString& home) {
    // The XDG base directory rules ignore a relative value.
    QString base = !xdgStateHome.isEmpty() && QDir::isAbsolutePath(xdgStateHome)
                       ? xdgStateHome
                       : home + "/.local/state";
    return QDir::cleanPath(base + "/tarn-frame-editor");
}

QString chooseFilesDirectory(const QString& currentDir, const QString& xdgStateHome,
                             const QString& home,
                             const std::function<bool(const QString&)>& isWritable) {
    if (isWritable(currentDir)) {
        return QString();
    }
    QString dir = userStateDirectory(xdgStateHome, home);
    // mkpath() creates missing parents too and accepts a directory that already exists.
    QDir().mkpath(dir);
    return dir;
}

QString chooseFilesDirectory() {
    return chooseFilesDirectory(QDir::currentPath(), qEnvironmentVariable("XDG_STATE_HOME"),
                                QDir::homePath(),
                                [](const QString& dir) { return QFileInfo(dir).isWritable(); });
}

}  // namespace tarn
