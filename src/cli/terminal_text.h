#pragma once

// Texts from a frame file, a library file or the module go to a terminal.

#include <string>
#include <string_view>

namespace tarn {

// Control and non-ASCII bytes (and the backslash itself) are shown as \xHH, so a damaged or
// hostile text cannot send escape sequences and every byte can still be told.
std::string printable(std::string_view text);
// The same for a text of the windows (Latin-1): its characters from 0xA0 up are written as
// UTF-8 instead of escaped.
std::string printableLatin1(std::string_view text);

}  // namespace tarn
