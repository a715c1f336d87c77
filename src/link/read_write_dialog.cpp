/*
 * Runs one dialog for three commands: reading from, writing to and verifying a module. The
 * constructor sets the controls from the remembered choice, and a press of the OK button stores
 * the controls back into that choice before the command starts, so the exchanges take slot, side
 * and option from the choice and not from the widgets. Each command hands setup_.run a callback
 * that captures a local result by reference; the result is used after run returns, so the callback
 * must have finished by then.
 */
#include "link/read_write_dialog.h"

#include <QLayout>

#include "document/frame_document.h"
#include "link/link_context.h"
#include "link/read_write.h"
#include "link/transfer_choice.h"
#include "link/verify.h"
#include "ui_COMMREAD.h"
#include "widgets/list_selection.h"
#include "widgets/slot_list.h"

namespace tarn {

QString transferButtonText(TransferVariant variant) {
    switch (variant) {
        case TransferVariant::Read:
            return "Read";
        case TransferVariant::Write:
            return "Write";
        case TransferVariant::Verify:
            return "Verify";
    }
    return {};
}

ReadWriteDialog::ReadWriteDialog(QWidget* parent, TransferWindowSetup setup)
    : QDialog(parent), form_(std::make_unique<::Ui::COMMREAD>()), setup_(std::move(setup)) {
    form_->setupUi(this);
    // With a fixed-size constraint the dialog follows its size hint, so it grows when the hidden
    // outcome label is shown later.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(setup_.caption);
    form_->okButton->setText(transferButtonText(setup_.variant));
    form_->outcomeLabel->hide();

    const TransferChoice& choice = *setup_.choice;
    fillSlotList(form_->slotList, kModuleSlots);
    // The shared slot, when there is one, wins over the slot remembered in the choice.
    selectItem(form_->slotList, setup_.slot != nullptr ? setup_.slot->slot : choice.slot);
    // Read offers both sides; Write and Verify always use the side the document describes.
    const bool read = setup_.variant == TransferVariant::Read;
    const int side = read ? choice.channel : setup_.working->channel();
    form_->rs232Radio->setChecked(side == kChannel232);
    form_->rs422Radio->setChecked(side == kChannel422);
    form_->typeGroup->setEnabled(read);
    switch (choice.option) {
        case kOptionBasic:
            form_->basicRadio->setChecked(true);
            break;
        case kOptionFrames:
            form_->framesRadio->setChecked(true);
            break;
        // An option that is neither basic nor frames opens as "all", matching the fallback in
        // storeChoice.
        default:
            form_->allRadio->setChecked(true);
            break;
    }
    form_->slotList->setFocus(Qt::OtherFocusReason);

    connect(form_->okButton, &QPushButton::clicked, this, &ReadWriteDialog::press);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward-declares COMMREAD, and unique_ptr needs the
// complete type to delete it.
ReadWriteDialog::~ReadWriteDialog() = default;

void ReadWriteDialog::storeChoice() {
    TransferChoice& choice = *setup_.choice;
    choice.slot = form_->slotList->currentIndex();
    // Without a selection the index is -1; the shared slot then keeps its value.
    if (setup_.slot != nullptr && choice.slot >= 0) {
        setup_.slot->slot = choice.slot;
    }
    // Any state other than 232 alone checked counts as 422.
    choice.channel = form_->rs232Radio->isChecked() && !form_->rs422Radio->isChecked()
                         ? kChannel232
                         : kChannel422;
    choice.option = form_->basicRadio->isChecked()    ? kOptionBasic
                    : form_->framesRadio->isChecked() ? kOptionFrames
                                                      : kOptionAll;
}

void ReadWriteDialog::press() {
    storeChoice();
    switch (setup_.variant) {
        case TransferVariant::Read:
            read();
            break;
        case TransferVariant::Write:
            write();
            break;
        case TransferVariant::Verify:
            verify();
            break;
    }
}

void ReadWriteDialog::read() {
    ReadOutcome outcome;
    setup_.run([&](LinkContext& ctx) {
        outcome = readFromModule(ctx, *setup_.working, *setup_.choice, setup_.path);
        return outcome.complete;
    });
    // Whatever arrived is in the working copy: the main window shows it at once, also when
    // a later part failed, so that nothing copies stale controls over it.
    if (outcome.changed()) {
        changed_ = true;
        if (setup_.documentRead) {
            setup_.documentRead();
        }
    }
}

void ReadWriteDialog::write() {
    WriteOutcome outcome;
    setup_.run([&](LinkContext& ctx) {
        // Built after storeChoice, so the warnings match the option just chosen; the temporary
        // vector lives until the call returns, long enough for the span that refers to it.
        outcome = writeToModule(ctx, *setup_.working, *setup_.choice, setup_.path, setup_.directory,
                                questionsBeforeWrite(*setup_.working, *setup_.choice));
        return outcome.complete();
    });
    // The channel is read only after the run, because writeToModule sets it to the document's
    // side.
    const std::string text = writeOutcomeText(outcome, setup_.choice->slot, setup_.choice->channel);
    // The hint also appears when the stop went unanswered, since the side may have stopped anyway.
    showOutcome(outcome.sideMayBeStopped() ? text + " Start it with Change Run/Stop." : text);
}

void ReadWriteDialog::verify() {
    VerifyReport report;
    setup_.run([&](LinkContext& ctx) {
        report = verifyModule(ctx, *setup_.working, *setup_.choice);
        // A failed verify ends without a report; a completed one that found differences shows its
        // report as a warning and still counts as unsuccessful.
        if (report.result == VerifyResult::Failed) {
            return false;
        }
        ctx.ui.showMessage(verifyReportText(report), "Verify",
                           report.result == VerifyResult::Same ? Icon::Information : Icon::Warning);
        return report.result == VerifyResult::Same;
    });
}

void ReadWriteDialog::showOutcome(const std::string& text) {
    if (text.empty()) {
        return;  // nothing was sent: the line keeps what the last write left
    }
    form_->outcomeLabel->setText(QString::fromStdString(text));
    form_->outcomeLabel->show();
}

}  // namespace tarn
