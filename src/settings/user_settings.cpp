#include "settings/user_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "settings/file_kind.h"

namespace tarn {

namespace {

constexpr const char* kFolder = "tarn-frame-editor";
constexpr const char* kFileName = "tarn-frame-editor.conf";
// The settings file holds a few short lines; one far larger is not one.
constexpr qint64 kMaxSettingsSize = 1024 * 1024;

// Why the settings path may not be used at all, or nothing when it leads to a regular file
// or to nothing yet (a new file).
std::string pathProblem(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0) {
        return {};  // no file yet: it is made at the first write
    }
    const std::string shown = path.toStdString();
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        if (S_ISLNK(link.st_mode)) {
            return shown + ": a link to " + QFileInfo(path).symLinkTarget().toStdString() +
                   ", which " + (error == ENOENT ? "does not exist" : std::strerror(error));
        }
        return shown + ": " + std::strerror(error);
    }
    if (S_ISREG(st.st_mode)) {
        return {};
    }
    if (S_ISLNK(link.st_mode)) {
        return shown + ": a link to " + QFileInfo(path).symLinkTarget().toStdString() + ", " +
               fileKindName(st.st_mode) + ", not a regular file";
    }
    return shown + ": " + fileKindName(st.st_mode) + ", not a regular file";
}

// The first line (counting from 1) that is not blank, a comment, a [section] or a key=value:
// QSettings drops such a line on its next write without a word. 0 when there is none.
int firstDamagedLine(const QByteArray& text) {
    int number = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';') ||
            (line.startsWith('[') && line.endsWith(']')) ||
            (!line.startsWith('[') && line.indexOf('=') > 0)) {
            continue;
        }
        return number;
    }
    return 0;
}

enum class Content { Fine, TooLarge, Damaged };

// Whether an existing regular file may be read and written: not when it is too large to be a
// settings file, and not written when it has a line QSettings would drop. `why` says which.
Content judgeContent(const QString& path, std::string& why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Content::Fine;  // QSettings finds the same and says so in its status
    }
    if (file.size() > kMaxSettingsSize) {
        why = path.toStdString() + ": larger than " + std::to_string(kMaxSettingsSize) +
              " bytes, which no settings file is";
        return Content::TooLarge;
    }
    if (const int line = firstDamagedLine(file.read(kMaxSettingsSize)); line > 0) {
        why = path.toStdString() + ": line " + std::to_string(line) +
              " is not a setting (NAME=VALUE); the file is left as it is until that line is mended "
              "or removed";
        return Content::Damaged;
    }
    return Content::Fine;
}

}  // namespace

QString userSettingsPath(const QString& file) {
    if (!file.isEmpty()) {
        return file;
    }
    // Where QSettings keeps an application's user settings on this platform.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + kFolder +
           "/" + kFileName;
}

UserSettings openUserSettings(const QString& file) {
    UserSettings user;
    user.path = userSettingsPath(file);
    user.problem = pathProblem(user.path);
    if (!user.problem.empty()) {
        return user;
    }
    const Content content = judgeContent(user.path, user.problem);
    if (content == Content::TooLarge) {
        return user;
    }
    // QSettings reads the file here.
    user.settings = std::make_unique<QSettings>(user.path, QSettings::IniFormat);
    if (content == Content::Damaged) {
        return user;
    }
    switch (user.settings->status()) {
        case QSettings::NoError:
            break;
        case QSettings::FormatError:
            user.problem = user.path.toStdString() +
                           ": cannot be read as a settings file; it is left as it is";
            break;
        case QSettings::AccessError:
            user.problem = user.path.toStdString() + ": cannot be read";
            break;
    }
    return user;
}

bool saveUserSettings(UserSettings& user, std::string& why) {
    if (!user.writable()) {
        why = user.problem;
        return false;
    }
    user.settings->sync();
    // A FormatError now comes from what another program wrote meanwhile: the write happened.
    if (user.settings->status() == QSettings::AccessError) {
        why = user.path.toStdString() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace tarn
