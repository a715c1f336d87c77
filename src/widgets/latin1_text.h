#pragma once

// Texts of the document travel as single bytes; every window shows them as Latin-1, so each
// byte is one character and comes back as the same byte.

#include <QString>
#include <string>

namespace tarn {

QString textFromBytes(const std::string& bytes);
// The windows let the user type only characters that have a byte.
std::string bytesFromText(const QString& text);

}  // namespace tarn
