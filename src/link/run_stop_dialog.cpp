/*
 * Puts a slot list and two side buttons in front of a controller's run and stop exchanges. Both
 * buttons take the same path: the form is stored into the caller's choice and shared slot, then
 * the runner supplied by the caller is given a function that performs the exchange. The dialog
 * ignores the outcome and stays open.
 */
#include "link/run_stop_dialog.h"

#include <QLayout>

#include "document/frame_document.h"
#include "link/run_stop.h"
#include "link/transfer_choice.h"
#include "ui_COMMOCHANGE.h"
#include "widgets/list_selection.h"
#include "widgets/slot_list.h"

namespace tarn {

RunStopDialog::RunStopDialog(QWidget* parent, RunStopChoice& choice, SharedSlot& slot,
                             LinkRunner run)
    : QDialog(parent),
      form_(std::make_unique<::Ui::COMMOCHANGE>()),
      choice_(choice),
      slot_(slot),
      run_(std::move(run)) {
    form_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fillSlotList(form_->slotList, kModuleSlots);
    selectItem(form_->slotList, slot_.slot);
    (choice_.channel == kChannel232 ? form_->rs232Radio : form_->rs422Radio)->setChecked(true);
    form_->slotList->setFocus(Qt::OtherFocusReason);

    connect(form_->runButton, &QPushButton::clicked, this, [this] {
        // Must come before run_: the function handed over reads choice_ when it is called, not the
        // widgets.
        storeChoice();
        run_([this](LinkContext& ctx) { return runChannel(ctx, choice_.slot, choice_.channel); });
    });
    connect(form_->stopButton, &QPushButton::clicked, this, [this] {
        storeChoice();
        run_([this](LinkContext& ctx) {
            return stopChannel(ctx, choice_.slot, choice_.channel, true);
        });
    });
    connect(form_->closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

RunStopDialog::~RunStopDialog() = default;

void RunStopDialog::storeChoice() {
    choice_.slot = form_->slotList->currentIndex();
    // A negative index means no slot is selected; the shared slot then keeps its last value for
    // the other windows.
    if (choice_.slot >= 0) {
        slot_.slot = choice_.slot;
    }
    if (form_->rs232Radio->isChecked()) {
        choice_.channel = kChannel232;
    } else if (form_->rs422Radio->isChecked()) {
        choice_.channel = kChannel422;
    }
}

}  // namespace tarn
