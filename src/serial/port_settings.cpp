#include "serial/port_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace tarn {

namespace {

constexpr const char* kOrganisation = "tarn-frame-editor";
constexpr const char* kApplication = "tarn-frame-editor";

std::unique_ptr<QSettings> openSettings(const QString& file) {
    if (file.isEmpty()) {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           kOrganisation, kApplication);
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QString key(int comPort) {
    return QString("ports/COM%1").arg(comPort + 1);
}

}  // namespace

SettingsPortAssignments::SettingsPortAssignments() = default;

SettingsPortAssignments::SettingsPortAssignments(QString file) : file_(std::move(file)) {}

SavedPorts SettingsPortAssignments::load() const {
    SavedPorts saved;
    auto settings = openSettings(file_);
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

bool SettingsPortAssignments::assign(int comPort, const std::string& device) {
    failure_.clear();
    if (comPort < 0 || comPort > 3 || !isAssignable(device)) {
        failure_ = "'" + device + "' is not a device path";
        return false;
    }
    auto settings = openSettings(file_);
    if (device.empty()) {
        settings->remove(key(comPort));
    } else {
        settings->setValue(key(comPort), QString::fromStdString(device));
    }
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
    return openSettings(file_)->fileName().toStdString();
}

}  // namespace tarn
