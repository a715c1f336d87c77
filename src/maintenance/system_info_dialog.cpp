#include "maintenance/system_info_dialog.h"

#include <QLayout>

#include "link/transfer_choice.h"
#include "maintenance/system_info_exchange.h"
#include "ui_DlgSysInfo.h"
#include "widgets/latin1_text.h"
#include "widgets/list_selection.h"
#include "widgets/slot_list.h"

namespace tarn {

SystemInfoDialog::SystemInfoDialog(QWidget* parent, SharedSlot& slot, LinkRunner run)
    : QDialog(parent),
      form_(std::make_unique<::Ui::DlgSysInfo>()),
      slot_(slot),
      run_(std::move(run)) {
    form_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fillSlotList(form_->slotList, kModuleSlots);
    selectItem(form_->slotList, slot_.slot);
    form_->libraryRadio->setChecked(true);
    form_->slotList->setFocus(Qt::OtherFocusReason);
    connect(form_->readButton, &QPushButton::clicked, this, &SystemInfoDialog::read);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward declares the form class, and unique_ptr needs the
// complete type to delete it.
SystemInfoDialog::~SystemInfoDialog() = default;

void SystemInfoDialog::read() {
    const int slot = form_->slotList->currentIndex();
    if (slot < 0) {
        return;  // no slot chosen yet
    }
    slot_.slot = slot;
    const SystemInfoKind kind =
        form_->libraryRadio->isChecked() ? SystemInfoKind::Library : SystemInfoKind::Os;
    run_([&](LinkContext& ctx) {
        return readSystemInformation(ctx, slot, kind, description_, [this] {
                   form_->descriptionText->setText(textFromBytes(description_));
               }) == ReplyOutcome::Received;
    });
}

}  // namespace tarn
