/*
 * Offers the loaded library for writing to a chosen slot. The constructor fills the form once from
 * the library state and the shared slot; the write button then checks the selection, records the
 * slot and hands the transfer to the caller's runner. The library is held by reference and only
 * read here.
 */
#include "maintenance/library_write_dialog.h"

#include <QLayout>

#include "link/transfer_choice.h"
#include "maintenance/library_state.h"
#include "maintenance/library_write.h"
#include "ui_DlgWriteLib.h"
#include "widgets/latin1_text.h"
#include "widgets/list_selection.h"
#include "widgets/slot_list.h"

namespace tarn {

LibraryWriteDialog::LibraryWriteDialog(QWidget* parent, const LibraryState& library,
                                       SharedSlot& slot, LinkRunner run)
    : QDialog(parent),
      form_(std::make_unique<::Ui::DlgWriteLib>()),
      library_(library),
      slot_(slot),
      run_(std::move(run)) {
    form_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (library_.loaded) {
        form_->fileText->setText(QString::fromStdString(library_.path));
        form_->descriptionText->setText(textFromBytes(library_.description));
    }
    fillSlotList(form_->slotList, kModuleSlots);
    selectItem(form_->slotList, slot_.slot);
    form_->slotList->setFocus(Qt::OtherFocusReason);
    connect(form_->writeButton, &QPushButton::clicked, this, &LibraryWriteDialog::write);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

LibraryWriteDialog::~LibraryWriteDialog() = default;

void LibraryWriteDialog::write() {
    const int slot = form_->slotList->currentIndex();
    if (slot < 0 || !library_.loaded) {
        return;  // nothing to write, or nowhere to write it
    }
    // Stored before the run, so the slot stays the shared one even when the question is answered
    // No or the transfer fails.
    slot_.slot = slot;
    // The local slot is captured by reference, so run_ has to call this before write() returns.
    run_([&](LinkContext& ctx) { return writeLibrary(ctx, slot, library_); });
}

}  // namespace tarn
