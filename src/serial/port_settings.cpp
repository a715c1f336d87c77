#include "serial/port_settings.h"

#include <QFileInfo>
#include <memory>

#include "settings/user_settings.h"

namespace tarn {

namespace {

QString key(int comPort) {
    // The slash puts the entry in a group: comPort 0 gives "ports/COM1".
    return QString("ports/COM%1").arg(comPort + 1);
}

}  // namespace

SettingsPortAssignments::SettingsPortAssignments() = default;

SettingsPortAssignments::SettingsPortAssignments(QString file) : file_(std::move(file)) {}

SavedPorts SettingsPortAssignments::load() const {
    SavedPorts saved;
    const UserSettings user = openUserSettings(file_);
    if (!user.settings) {
        return saved;
    }
    for (int i = 0; i < 4; ++i) {
        const std::string device =
            trimmedAssignment(user.settings->value(key(i)).toString().toStdString());
        // A hand-edited entry that is no device path is not used.
        if (isAssignable(device)) {
            saved[static_cast<std::size_t>(i)] = device;
        }
    }
    return saved;
}

bool SettingsPortAssignments::assign(const PortChanges& changes) {
    failure_.clear();
    bool any = false;
    for (const std::optional<std::string>& device : changes) {
        if (device && !isAssignable(*device)) {
            failure_ = "'" + *device + "' is not a device path";
            return false;
        }
        any = any || device.has_value();
    }
    if (!any) {
        failure_ = "no COM port to assign";
        return false;
    }
    UserSettings user = openUserSettings(file_);
    // Checked before anything is changed: a file that may not be written stays as it is.
    if (!user.writable()) {
        failure_ = user.problem;
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const std::optional<std::string>& device = changes[static_cast<std::size_t>(i)];
        if (!device) {
            continue;
        }
        if (device->empty()) {
            user.settings->remove(key(i));
        } else {
            user.settings->setValue(key(i), QString::fromStdString(*device));
        }
    }
    // One write of the whole file: all changes land, or none.
    return saveUserSettings(user, failure_);
}

std::string SettingsPortAssignments::location() const {
    return userSettingsPath(file_).toStdString();
}

std::string SettingsPortAssignments::readProblem() const {
    return openUserSettings(file_).problem;
}

}  // namespace tarn
