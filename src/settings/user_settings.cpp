#include "settings/user_settings.h"

namespace tarn {

namespace {

constexpr const char* kOrganisation = "tarn-frame-editor";
constexpr const char* kApplication = "tarn-frame-editor";

}  // namespace

std::unique_ptr<QSettings> openUserSettings(const QString& file) {
    if (file.isEmpty()) {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           kOrganisation, kApplication);
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace tarn
