#pragma once

// The BCC settings dialog as a plain value: which rule and data type are checked, the range
// and mask texts and whether their boxes are enabled. The window only mirrors this value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editing/segment_editor_state.h"
#include "seams/user_seam.h"

namespace tarn {

inline constexpr std::uint8_t kRuleDefault = 1;

struct BccDialogState {
    int checkedRule = 0;       // 1..8; 0 when no rule button is checked
    int lastRule = 0;          // the rule button selected last
    bool asciiChecked = true;  // otherwise "Hex"
    std::string rangeText;
    bool rangeEnabled = false;
    std::string maskText;
    bool maskEnabled = false;

    friend bool operator==(const BccDialogState&, const BccDialogState&) = default;
};

// The display text of the range under "Default".
inline constexpr std::string_view kDefaultRangeText = "H[1]~T[BCC-1]";

// The dialog as it opens over the working BCC settings.
BccDialogState openBccDialog(const WorkingBcc& bcc);

// A click on rule button `rule` (1..8).
void clickBccRule(BccDialogState& dialog, int rule);

// "OK": reads the controls into `bcc`, step by step; gives true when the dialog may close.
// After a false result `bcc` keeps what the steps before the failure wrote.
bool readBccDialog(const BccDialogState& dialog, WorkingBcc& bcc, Ui& ui);

// Whether the module's rule `rule` takes the mask: "OK" reads the mask for every rule but
// "Default", "SUM 1", "XOR 1" and "MUL 1".
bool bccRuleReadsMask(std::uint8_t rule);

// The nine range bytes written as text ("%c[%d]~%c[%d]"), as the dialog shows them.
std::string formatRange(const std::array<std::uint8_t, BccView::kRangeSize>& range);
// The range bytes of a range text, or nothing when the text does not follow the range
// syntax or an index lies outside 0..255.
std::optional<std::array<std::uint8_t, BccView::kRangeSize>> parseRange(std::string_view text);

// "&ff", "|5", "^0" for the mask operations 1..3; nothing for another operation.
std::optional<std::string> formatMask(std::uint8_t maskOp, std::uint8_t maskValue);

}  // namespace tarn
