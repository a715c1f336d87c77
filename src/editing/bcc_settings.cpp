/*
 * Converts the block check settings between their stored bytes and the texts and buttons of a
 * dialog, and holds the dialog's rules without any window code. Opening fills a state from the
 * working settings, each rule click adjusts that state, and reading it back checks the texts and
 * stores them. The range and mask formatters produce the forms that the reading side takes apart,
 * so a change to either form has to be made on both sides.
 */
#include "editing/bcc_settings.h"

#include <cctype>
#include <cstdio>

#include "editing/decimal_text.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

constexpr std::string_view kCaption = "Computer Link";
constexpr std::string_view kInitialRange = "H[1]~T[0]";

bool maskBoxEnabledFor(int rule) {
    return rule == 3 || rule == 5 || rule == 7;
}

bool refuse(Ui& ui, std::string_view text) {
    ui.showMessage(text, kCaption, Icon::Information, Buttons::Ok);
    return false;
}

// A range index, read as the size box is read; nothing outside 0..255 instead of cutting it
// to its low 8 bits.
std::optional<std::uint8_t> readIndex(std::string_view text) {
    const long value = readDecimal(text);
    if (value < 0 || value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

bool bccRuleReadsMask(std::uint8_t rule) {
    return rule != kRuleDefault && rule != 2 && rule != 4 && rule != 6;
}

std::string formatRange(const std::array<std::uint8_t, BccView::kRangeSize>& range) {
    // "%c[%d]~%c[%d]", built by hand so that a NUL area letter does not end the text.
    std::string out;
    // The range keeps its text layout, with each index held as one byte: area at 0, start index at
    // 2, second area at 5, end index at 7. The bytes between hold punctuation, which is written
    // here as fixed text.
    out += static_cast<char>(range[0]);
    out += '[' + std::to_string(range[2]) + "]~";
    out += static_cast<char>(range[5]);
    out += '[' + std::to_string(range[7]) + ']';
    return out;
}

std::optional<std::array<std::uint8_t, BccView::kRangeSize>> parseRange(std::string_view text) {
    std::array<std::uint8_t, BccView::kRangeSize> range{};
    if (text.size() < 2) {
        return std::nullopt;
    }
    range[0] = static_cast<std::uint8_t>(text[0]);
    range[1] = static_cast<std::uint8_t>(text[1]);
    // For "H[1]~T[0]" the first "]" is at 3, so the start index is the text at 2. The bound on
    // close + 4 keeps the four-character copy below inside the text.
    std::size_t close = text.find(']', 2);
    if (close == std::string_view::npos || close + 4 > text.size()) {
        return std::nullopt;
    }
    auto start = readIndex(text.substr(2, close - 2));
    if (!start) {
        return std::nullopt;
    }
    range[2] = *start;
    // Copies "]~T[" into bytes 3 to 6, which brings the second area letter to byte 5; the end
    // index then starts at close + 4, here 7.
    for (int k = 0; k < 4; ++k) {
        range[3 + k] = static_cast<std::uint8_t>(text[close + k]);
    }
    std::size_t from = close + 4;
    std::size_t close2 = text.find(']', from);
    if (close2 == std::string_view::npos || close2 + 1 != text.size()) {
        return std::nullopt;  // no second "]", or characters after it
    }
    auto end = readIndex(text.substr(from, close2 - from));
    if (!end) {
        return std::nullopt;
    }
    range[7] = *end;
    range[8] = ']';
    return range;
}

std::optional<std::string> formatMask(std::uint8_t maskOp, std::uint8_t maskValue) {
    char op;
    switch (maskOp) {
        case 1:
            op = '&';
            break;
        case 2:
            op = '|';
            break;
        case 3:
            op = '^';
            break;
        default:
            return std::nullopt;
    }
    char text[8];
    // The value is not padded: 5 with AND gives "&5" and 255 with XOR gives "^ff". This is why
    // reading accepts one digit as well as two.
    std::snprintf(text, sizeof text, "%c%x", op, static_cast<unsigned>(maskValue));
    return std::string(text);
}

BccDialogState openBccDialog(const WorkingBcc& bcc) {
    BccDialogState d;
    // A stored rule outside 1..8 becomes 0, which stands for no button checked.
    d.checkedRule = bcc.rule >= 1 && bcc.rule <= 8 ? bcc.rule : 0;
    d.lastRule = d.checkedRule;
    d.asciiChecked = bcc.dataType == 1;
    if (bcc.rule == kRuleDefault) {
        d.rangeText = kDefaultRangeText;
        d.rangeEnabled = false;
    } else {
        d.rangeText = formatRange(bcc.range);
        d.rangeEnabled = true;
    }
    // An operation outside 1..3 (a damaged file) shows an empty mask, which "OK" refuses
    // wherever the mask is read.
    d.maskText = formatMask(bcc.maskOp, bcc.maskValue).value_or("");
    d.maskEnabled = maskBoxEnabledFor(bcc.rule);
    return d;
}

void clickBccRule(BccDialogState& d, int rule) {
    if (rule == kRuleDefault) {
        d.rangeText = kDefaultRangeText;
        d.rangeEnabled = false;
        d.maskEnabled = false;
    } else {
        d.rangeEnabled = true;
        // Only a move away from the default rule puts in the initial range; a click from one other
        // rule to another keeps what the user typed. The test needs the previous rule, so lastRule
        // may be updated only after it.
        if (d.lastRule == kRuleDefault) {
            d.rangeText = kInitialRange;
        }
        d.maskEnabled = maskBoxEnabledFor(rule);
    }
    d.checkedRule = rule;
    d.lastRule = rule;
}

bool readBccDialog(const BccDialogState& d, WorkingBcc& bcc, Ui& ui) {
    // Values are stored as they are read, so a refusal further down leaves the earlier ones
    // changed: a bad mask still leaves the new data type, rule and range in bcc.
    bcc.dataType = d.asciiChecked ? 1 : 2;
    // The default rule returns before the range and mask are read, so bcc keeps its old bytes for
    // both.
    if (d.checkedRule == kRuleDefault) {
        bcc.rule = kRuleDefault;
        return true;
    }
    // With no button checked (0) the rule in bcc stays as it was, and the mask decision below goes
    // by that stored rule.
    if (d.checkedRule >= 2 && d.checkedRule <= 8) {
        bcc.rule = static_cast<std::uint8_t>(d.checkedRule);
    }
    if (d.rangeText.empty()) {
        return refuse(ui, "BCC range is not defined.");
    }
    auto range = parseRange(d.rangeText);
    if (!range) {
        return refuse(ui,
                      "Invalid BCC range.\nA range is AREA[N]~AREA[N], the areas H (header) or T "
                      "(tail), N from 0 to 255, e.g. H[1]~T[0].");
    }
    bcc.range = *range;
    if (!bccRuleReadsMask(bcc.rule)) {
        return true;
    }
    // This test must come first: taking the operator from position 0 and the digits from position
    // 1 needs at least one character.
    if (d.maskText.empty()) {
        return refuse(ui, "Mask is not defined.");
    }
    std::string_view digits = std::string_view(d.maskText).substr(1);
    for (char c : digits) {
        if (hexDigitValue(c) < 0) {
            return refuse(ui,
                          "Invalid Mask.\nA mask is & (AND), | (OR) or ^ (XOR) and one or two hex "
                          "digits, e.g. ^FF.");
        }
    }
    char op = d.maskText[0];
    bcc.maskOp = op == '&' ? 1 : op == '^' ? 3 : 2;
    if (digits.size() == 1) {
        bcc.maskValue = static_cast<std::uint8_t>(hexDigitValue(digits[0]));
    } else if (digits.size() == 2) {
        // "^FF" gives 15 * 16 + 15 = 255.
        bcc.maskValue = static_cast<std::uint8_t>(hexDigitValue(digits[0]) * 16 + hexDigitValue(digits[1]));
    }
    return true;
}

}  // namespace tarn
