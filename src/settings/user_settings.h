#pragma once

// The user's settings file, shared by the editor, tarn-frame and tarn-sim: by default
// tarn-frame-editor/tarn-frame-editor.conf under $XDG_CONFIG_HOME (~/.config), an INI file.
//
// The file is looked at before QSettings touches it. A path that leads to anything but a
// regular file (a device node, a FIFO, a link to nothing) is neither read nor written: reading
// a FIFO waits for a writer, and writing would replace a device node with a file. A link to a
// regular file is fine: the file it names is read and written, the link stays. A file that
// QSettings cannot read whole (a damaged line) is read for what it holds but never written,
// since writing it would drop the damaged line and every comment.

#include <QSettings>
#include <QString>
#include <memory>
#include <string>

namespace tarn {

struct UserSettings {
    // Null when the file may not be read; then the settings are taken as empty.
    std::unique_ptr<QSettings> settings;
    // Why the file may not be written (and, without settings, not read): it names the file.
    std::string problem;
    QString path;

    bool writable() const { return settings != nullptr && problem.empty(); }
};

// The user's settings, or the INI file `file` when it is given (tests).
UserSettings openUserSettings(const QString& file = {});

// Where the user's settings file (or `file`) is.
QString userSettingsPath(const QString& file = {});

// Writes the changes made to `user.settings` in one write of the whole file. False with `why`
// (naming the file) when nothing was written: a file that may not be written, or a write that
// failed.
bool saveUserSettings(UserSettings& user, std::string& why);

}  // namespace tarn
