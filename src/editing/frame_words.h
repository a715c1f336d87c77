#pragma once

// A frame record's segments and BCC settings in words, for the command line's `show`, its
// `diff` and Verify: the same words wherever a person reads what a record holds.

#include <string>

#include "document/frame_document.h"

namespace tarn {

// `constant (ASCII) "RD"`, `constant (hex) 0D0A`, `array (Convert) "SD1" size 10`, `null`;
// a kind the editor does not know reads `kind 9 "text" size 4`. What the frame carries: an
// ASCII constant's text, a hex constant's first `size` bytes. Texts as stored (the caller
// escapes them for a terminal).
std::string segmentWords(ConstSlotView s);

// The BCC settings field by field: the rule ("Default", or "rule 9" for a code no dialog
// offers), the data type ("ASCII"), the range ("H[1]~T[0]", with its bytes in hex after it
// when the text cannot carry them), the mask ("&ff"), and a complement or control flags byte
// other than 0 ("complement 1"; empty when both are 0).
struct BccFieldWords {
    std::string rule;
    std::string dataType;
    std::string range;
    std::string mask;
    std::string extra;
};
BccFieldWords bccFieldWords(ConstBccView b);

// `Default, ASCII, range H[1]~T[0], mask &ff`: the fields above in one line.
std::string bccWords(ConstBccView b);

}  // namespace tarn
