#include "document/whole_file.h"

#include <QFile>
#include <QSaveFile>

namespace tarn {

bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes) {
    QString why;
    return writeWholeFile(path, bytes, why);
}

bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, QString& why) {
    QSaveFile file(path);
    // Unbuffered: Qt 6.4's buffered flush drops a short write without an error, and commit
    // would then install a truncated file as if all went well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        why = file.errorString();
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (size > 0 && file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        why = file.errorString();
        file.cancelWriting();
        file.commit();  // discards the temporary file
        return false;
    }
    if (!file.commit()) {
        why = file.errorString();
        return false;
    }
    return true;
}

long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    qint64 total = 0;
    const auto want = static_cast<qint64>(into.size());
    while (total < want) {
        qint64 n = file.read(reinterpret_cast<char*>(into.data()) + total, want - total);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    return total;
}

}  // namespace tarn
