/*
 * Limits line edits to byte characters, and sets texts and radio checks from state values without
 * their signals going out.
 */
#include "editing/dialog_controls.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "widgets/latin1_text.h"

namespace tarn {

void acceptOnlyBytes(QLineEdit* box) {
    // The box is the validator's parent and deletes it.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[\\x{01}-\\x{FF}]*"), box));
}

void showText(QLineEdit* box, const std::string& bytes) {
    const QString text = textFromBytes(bytes);
    if (box->text() != text) {
        const QSignalBlocker quiet(box);
        box->setText(text);
    }
}

void setRadioChecks(const std::vector<QRadioButton*>& buttons, const std::vector<bool>& checked) {
    std::vector<bool> exclusive;
    std::vector<bool> blocked;
    for (QRadioButton* b : buttons) {
        exclusive.push_back(b->autoExclusive());
        blocked.push_back(b->blockSignals(true));
        // Qt does not let the checked button of an exclusive set be unchecked, so exclusivity is
        // lifted from all the buttons before any check changes and comes back only afterwards.
        b->setAutoExclusive(false);
    }
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setChecked(k < checked.size() && checked[k]);
    }
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setAutoExclusive(exclusive[k]);
        buttons[k]->blockSignals(blocked[k]);
    }
}

}  // namespace tarn
