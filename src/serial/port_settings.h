#pragma once

// The COM port assignments in the user's settings (QSettings): by default the file
// tarn-frame-editor/tarn-frame-editor.conf under $XDG_CONFIG_HOME (~/.config), shared by the
// editor, tarn-frame and tarn-sim; group [ports], keys COM1..COM4.

#include <QString>

#include "serial/port_assignments.h"

namespace tarn {

class SettingsPortAssignments : public PortAssignments {
  public:
    // The user's settings file.
    SettingsPortAssignments();
    // A settings file of its own (tests).
    explicit SettingsPortAssignments(QString file);

    SavedPorts load() const override;
    bool assign(const PortChanges& changes) override;
    using PortAssignments::assign;
    std::string failure() const override { return failure_; }
    std::string location() const override;
    std::string readProblem() const override;

  private:
    QString file_;  // empty: the user's settings
    std::string failure_;
};

}  // namespace tarn
