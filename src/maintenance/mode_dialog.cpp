#include "maintenance/mode_dialog.h"

#include <QLayout>
#include <array>

#include "link/transfer_choice.h"
#include "maintenance/mode_exchange.h"
#include "ui_DlgSetMode.h"
#include "widgets/list_selection.h"
#include "widgets/slot_list.h"

namespace tarn {

namespace {

// The checked button of a group, or -1.
template <std::size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& buttons) {
    for (std::size_t i = 0; i < N; ++i) {
        if (buttons[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Checks button `index`; an index the group does not have leaves it as it is.
template <std::size_t N>
void check(const std::array<QRadioButton*, N>& buttons, int index) {
    // Also filters out the -1 that checkedIndex gives when no button is checked.
    if (index >= 0 && static_cast<std::size_t>(index) < N) {
        buttons[static_cast<std::size_t>(index)]->setChecked(true);
    }
}

}  // namespace

ModeDialog::ModeDialog(QWidget* parent, SharedSlot& slot, LinkRunner run)
    : QDialog(parent),
      form_(std::make_unique<::Ui::DlgSetMode>()),
      slot_(slot),
      run_(std::move(run)) {
    form_->setupUi(this);
    state_.slot = slot_.slot;
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fillSlotList(form_->slotList, kModuleSlots);
    form_->locationList->addItems({"Local", "Remote"});
    applyModeEnablingRule(state_);
    showState();
    form_->slotList->setFocus(Qt::OtherFocusReason);

    connect(form_->standAloneRadio, &QRadioButton::clicked, this, &ModeDialog::applyRule);
    connect(form_->interlockRadio, &QRadioButton::clicked, this, &ModeDialog::applyRule);
    connect(form_->locationList, &QComboBox::activated, this, &ModeDialog::applyRule);
    connect(form_->writeButton, &QPushButton::clicked, this, &ModeDialog::write);
    connect(form_->readButton, &QPushButton::clicked, this, &ModeDialog::read);
    connect(form_->closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

ModeDialog::~ModeDialog() = default;

void ModeDialog::storeState() {
    state_.slot = form_->slotList->currentIndex();
    // Any index but 0, also -1 for no entry, counts as Remote.
    state_.location = form_->locationList->currentIndex() == 0 ? kLocationLocal : kLocationRemote;
    state_.standAlone = form_->standAloneRadio->isChecked();
    // With no button checked this is -1, which showState leaves alone and readModeRecord turns
    // into the group's last mode.
    state_.rs232Choice =
        checkedIndex(std::array{form_->rs232UserRadio, form_->rs232DedicatedRadio,
                                form_->rs232LibraryRadio, form_->rs232TolvanRadio});
    state_.rs422Choice = checkedIndex(
        std::array{form_->rs422UserRadio, form_->rs422DedicatedRadio, form_->rs422LibraryRadio});
}

void ModeDialog::showState() {
    selectItem(form_->slotList, state_.slot);
    selectItem(form_->locationList, state_.location == kLocationLocal ? 0 : 1);
    (state_.standAlone ? form_->standAloneRadio : form_->interlockRadio)->setChecked(true);
    check(std::array{form_->rs232UserRadio, form_->rs232DedicatedRadio, form_->rs232LibraryRadio,
                     form_->rs232TolvanRadio},
          state_.rs232Choice);
    check(std::array{form_->rs422UserRadio, form_->rs422DedicatedRadio, form_->rs422LibraryRadio},
          state_.rs422Choice);
    form_->rs422Group->setEnabled(state_.rs422Enabled);
    form_->statusLine->setText(QString::fromStdString(state_.status));
}

void ModeDialog::applyRule() {
    storeState();
    applyModeEnablingRule(state_);
    showState();
}

void ModeDialog::useSlot() {
    if (state_.slot >= 0) {
        slot_.slot = state_.slot;
    }
}

void ModeDialog::write() {
    storeState();
    useSlot();
    run_([this](LinkContext& ctx) { return writeOperationMode(ctx, state_); });
    showState();
}

void ModeDialog::read() {
    storeState();
    useSlot();
    run_([this](LinkContext& ctx) {
        // The controls show the record before "Operation mode is received." appears.
        return readOperationMode(ctx, state_, [this](const ReportedMode&) { showState(); }) ==
               ReplyOutcome::Received;
    });
    showState();
}

}  // namespace tarn
