/*
 * Keeps the window and a BccDialogState in step, while openBccDialog, clickBccRule and
 * readBccDialog decide what the state means. Opening fills the state from the working settings and
 * shows it. A rule click and "OK" both pull the controls into the state first; the click then
 * pushes the changed state back, while "OK" hands it on to be written into the settings.
 */
#include "editing/bcc_dialog.h"

#include <QSignalBlocker>

#include "editing/dialog_controls.h"
#include "ui_BCCSET.h"
#include "widgets/latin1_text.h"

namespace tarn {

BccDialog::BccDialog(QWidget* parent, WorkingBcc& bcc, Ui& ui)
    : QDialog(parent), form_(std::make_unique<::Ui::BCCSET>()), bcc_(bcc), ui_(ui) {
    form_->setupUi(this);
    acceptOnlyBytes(form_->rangeEdit);
    acceptOnlyBytes(form_->maskEdit);
    // Enter means OK from the moment the dialog exists, not only once it is shown.
    form_->okButton->setDefault(true);
    connect(form_->okButton, &QPushButton::clicked, this, &BccDialog::accept);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    const auto rules = ruleButtons();
    for (int rule = 1; rule <= static_cast<int>(rules.size()); ++rule) {
        // setChecked does not emit clicked, so the checks showState makes cannot start another
        // ruleClicked.
        connect(rules[static_cast<std::size_t>(rule - 1)], &QRadioButton::clicked, this,
                [this, rule] { ruleClicked(rule); });
    }
    state_ = openBccDialog(bcc_);
    showState();
}

// Defined here because the unique_ptr needs the complete form class, which the header only
// declares.
BccDialog::~BccDialog() = default;

std::array<QRadioButton*, 8> BccDialog::ruleButtons() const {
    return {form_->ruleDefaultRadio, form_->ruleSum1Radio,      form_->ruleSum2Radio,
            form_->ruleXor1Radio,    form_->ruleXor2Radio,      form_->ruleMul1Radio,
            form_->ruleMul2Radio,    form_->ruleComplementRadio};
}

// lastRule and the two enabled flags keep their values, since clickBccRule still needs the rule
// selected before this click.
void BccDialog::readControls() {
    state_.checkedRule = 0;
    const auto rules = ruleButtons();
    for (std::size_t k = 0; k < rules.size(); ++k) {
        if (rules[k]->isChecked()) {
            state_.checkedRule = static_cast<int>(k) + 1;
        }
    }
    state_.asciiChecked = form_->asciiRadio->isChecked();
    state_.rangeText = bytesFromText(form_->rangeEdit->text());
    state_.maskText = bytesFromText(form_->maskEdit->text());
}

void BccDialog::showState() {
    const auto rules = ruleButtons();
    std::array<bool, 8> checked{};
    // A checkedRule of 0 leaves all eight flags false, so no button is checked; rule 3 sets flag
    // 2.
    if (state_.checkedRule >= 1 && state_.checkedRule <= 8) {
        checked[static_cast<std::size_t>(state_.checkedRule - 1)] = true;
    }
    setRadioChecks(std::vector<QRadioButton*>(rules.begin(), rules.end()),
                   std::vector<bool>(checked.begin(), checked.end()));
    setRadioChecks({form_->asciiRadio, form_->hexRadio},
                   {state_.asciiChecked, !state_.asciiChecked});
    showText(form_->rangeEdit, state_.rangeText);
    form_->rangeEdit->setEnabled(state_.rangeEnabled);
    showText(form_->maskEdit, state_.maskText);
    form_->maskEdit->setEnabled(state_.maskEnabled);
}

void BccDialog::ruleClicked(int rule) {
    // Without this read, showState would put the old texts back over what was typed since the last
    // click.
    readControls();
    clickBccRule(state_, rule);
    showState();
}

void BccDialog::accept() {
    readControls();
    if (readBccDialog(state_, bcc_, ui_)) {
        QDialog::accept();
    }
}

bool runBccDialog(QWidget* parent, WorkingBcc& bcc, Ui& ui) {
    BccDialog dialog(parent, bcc, ui);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace tarn
