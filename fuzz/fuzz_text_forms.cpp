// The text forms of the segment editor and the BCC dialog: bracket texts, hexadecimal
// constants, BCC ranges and masks. Properties: parsing never gives more than eight list bytes
// and fills the rest with the end marker; formatting and parsing again give the bytes back
// (the brackets themselves excepted, they cannot be entered); a valid constant formats back
// to its digits; a range of the dialog's shape reads back from its text.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "seams/silent_ui.h"
#include "seams/user_seam.h"
#include "editing/bcc_settings.h"
#include "editing/control_names.h"
#include "fuzz/memory_line.h"
#include "fuzz/reached.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_text_forms");

void parsedListIsSound(const ParsedList& p) {
    for (std::size_t i = std::min<std::size_t>(p.given, 8); i < 8; ++i) {
        require(p.bytes[i] == 253, "the list ends with end markers");
    }
}

void listRoundTrip(const ByteList& bytes, bool tail) {
    std::size_t k = 0;
    while (k < 8 && bytes[k] != 253) {
        ++k;
    }
    if (std::any_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(k),
                    [](std::uint8_t b) { return b == '[' || b == ']'; })) {
        return;
    }
    const std::string text = tail ? formatTail(bytes) : formatHeader(bytes);
    require(text.size() <= 40, "a list formats to at most 40 characters");
    const ParsedList back = tail ? parseTail(text) : parseHeader(text);
    require(back.given == k && !back.firstUnknown, "a formatted list gives all its bytes back");
    for (std::size_t i = 0; i < k; ++i) {
        require(back.bytes[i] == bytes[i], "a formatted list parses to its bytes");
    }
    require(hasBccToken(text) == (tail && tailHasBcc(bytes)),
            "the BCC token is there exactly when the tail holds the marker");
    reached(tail ? "tail round trip" : "header round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string text = in.ConsumeRandomLengthString(200);

    parsedListIsSound(parseHeader(text));
    parsedListIsSound(parseTail(text));
    hasBccToken(text);

    const std::vector<std::uint8_t> hex = hexToBytes(text);
    if (!hex.empty()) {
        std::string upper = text;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        require(bytesToHex(hex) == upper && std::find(hex.begin(), hex.end(), 0) == hex.end(),
                "a valid constant formats back to its digits and holds no 0");
        reached("valid constant");
    }

    if (auto range = parseRange(text)) {
        const auto& r = *range;
        if (r[1] == '[' && r[3] == ']' && r[4] == '~' && r[6] == '[') {
            require(parseRange(formatRange(r)) == range, "a range reads back from its text");
            reached("range round trip");
        }
    }

    ByteList bytes;
    for (std::uint8_t& b : bytes) {
        b = in.ConsumeIntegral<std::uint8_t>();
    }
    listRoundTrip(bytes, false);
    listRoundTrip(bytes, true);

    std::vector<std::uint8_t> constant = in.ConsumeBytes<std::uint8_t>(31);
    if (!constant.empty() && std::find(constant.begin(), constant.end(), 0) == constant.end()) {
        require(hexToBytes(bytesToHex(constant)) == constant, "a constant's digits read back");
    }

    // The BCC dialog's reading of whatever the user typed.
    BccDialogState dialog;
    dialog.checkedRule = in.ConsumeIntegralInRange(0, 9);
    dialog.asciiChecked = in.ConsumeBool();
    dialog.rangeText = in.ConsumeRandomLengthString(20);
    dialog.maskText = in.ConsumeRandomLengthString(6);
    WorkingBcc bcc;
    SilentUi ui;
    if (readBccDialog(dialog, bcc, ui) && dialog.checkedRule != kRuleDefault &&
        dialog.checkedRule >= 2 && dialog.checkedRule <= 8) {
        require(parseRange(dialog.rangeText) == bcc.range, "the range stored is the one typed");
        require(formatMask(bcc.maskOp, bcc.maskValue).has_value(),
                "the mask stored has an operation");
        reached("bcc dialog read");
    }
    return 0;
}
