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

// A name from outside (a file path, a device, a plan's key) for a message: its control
// characters (C0, DEL, C1) and bytes that are not UTF-8 written as \x1b, so that a name
// cannot retitle or clear the terminal; everything else, other scripts' letters included,
// as it is. Lines of a message (`\n`) are kept by shownText().
std::string shownName(std::string_view name);
// A whole message for the terminal: shownName() of each of its lines.
std::string shownText(std::string_view text);

// `word` as one word for a POSIX shell: as it is when it holds only characters no shell
// treats specially, else in single quotes; one with control characters as $'...' (bash, zsh,
// ksh and POSIX.1-2024 shells read it) with \x escapes.
std::string shellQuoted(std::string_view word);

}  // namespace tarn
