#pragma once

// The user's settings file, shared by the editor, tarn-frame and tarn-sim: by default
// tarn-frame-editor/tarn-frame-editor.conf under $XDG_CONFIG_HOME (~/.config).

#include <QSettings>
#include <QString>
#include <memory>

namespace tarn {

// The user's settings, or the INI file `file` when it is given (tests).
std::unique_ptr<QSettings> openUserSettings(const QString& file = {});

}  // namespace tarn
