#pragma once

// Small helpers the editing windows share to mirror their state values into controls.

#include <QString>
#include <string>
#include <vector>

class QLineEdit;
class QRadioButton;

namespace tarn {

// The box takes only characters that have a byte in the document's texts (Latin-1 without
// NUL), so a text comes back as the bytes it shows; texts set by the window are not checked.
void acceptOnlyBytes(QLineEdit* box);

// Sets the box to `bytes` (Latin-1) unless it already shows them, without notifying, so the
// cursor of a box being typed in stays where it is.
void showText(QLineEdit* box, const std::string& bytes);

// Checks exactly the buttons whose flag is set, even none of an exclusive set, without
// notifying.
void setRadioChecks(const std::vector<QRadioButton*>& buttons, const std::vector<bool>& checked);

}  // namespace tarn
