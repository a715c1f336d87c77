#include "serial/port_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

#include "settings/user_settings.h"

namespace tarn {

namespace {

QString key(int comPort) {
    return QString("ports/COM%1").arg(comPort + 1);
}

}  // namespace

SettingsPortAssignments::SettingsPortAssignments() = default;

SettingsPortAssignments::SettingsPortAssignments(QString file) : file_(std::move(file)) {}

SavedPorts SettingsPortAssignments::load() const {
    SavedPorts saved;
    auto settings = openUserSettings(file_);
    for (int i = 0; i < 4; ++i) {
        const std::string device =
            trimmedAssignment(settings->value(key(i)).toString().toStdString());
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
    auto settings = openUserSettings(file_);
    for (int i = 0; i < 4; ++i) {
        const std::optional<std::string>& device = changes[static_cast<std::size_t>(i)];
        if (!device) {
            continue;
        }
        if (device->empty()) {
            settings->remove(key(i));
        } else {
            settings->setValue(key(i), QString::fromStdString(*device));
        }
    }
    // One write of the whole file: all changes land, or none.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        failure_ = settings->fileName().toStdString() +
                   (settings->status() == QSettings::AccessError ? ": cannot be written"
                                                                 : ": is not a settings file");
        return false;
    }
    return true;
}

std::string SettingsPortAssignments::location() const {
    return openUserSettings(file_)->fileName().toStdString();
}

}  // namespace tarn
