/*
 * Shows the progress of a transfer in a non-modal window and passes a press of Cancel to the
 * caller through a referenced flag. Closing is refused until finish() has marked it as intended.
 * The flag must outlive the dialog.
 */
#include "link/working_dialog.h"

#include <QCloseEvent>
#include <algorithm>

#include "ui_WorkingState.h"

namespace tarn {

WorkingDialog::WorkingDialog(QWidget* parent, const QString& caption, const QString& text,
                             bool& cancelFlag)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(std::make_unique<::Ui::WorkingState>()),
      cancelFlag_(cancelFlag) {
    form_->setupUi(this);
    // Qt deletes the dialog after an accepted close, so it must be created with new and not be
    // used after finish().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(caption);
    form_->workingText->setText(text);
    form_->rateValue->clear();
    connect(form_->cancelButton, &QPushButton::clicked, this, [this] {
        // The flag is set before the dialog closes, because closing schedules its deletion.
        cancelFlag_ = true;
        finish();
    });
}

WorkingDialog::~WorkingDialog() = default;

void WorkingDialog::setRate(int rate) {
    form_->rateValue->setText(QString::number(rate));
    // Several data responses take the rate past 100; the bar then stays full.
    form_->rateBar->setValue(std::clamp(rate, 0, 100));
}

void WorkingDialog::finish() {
    // Must precede close(), which calls closeEvent at once and would be refused there.
    finishing_ = true;
    close();
}

void WorkingDialog::closeEvent(QCloseEvent* event) {
    if (finishing_) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace tarn
