/*
 * Converts between byte strings and QString by explicit length, so embedded zero bytes survive
 * both ways.
 */
#include "widgets/latin1_text.h"

namespace tarn {

QString textFromBytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string bytesFromText(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace tarn
