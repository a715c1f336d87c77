/*
 * Asks for one of two CPUs with a pair of radio buttons and turns the answer into 1 or 2.
 */
#include "link/select_cpu_dialog.h"

#include <QPushButton>

#include "ui_SEL_CPU.h"

namespace tarn {

SelectCpuDialog::SelectCpuDialog(QWidget* parent, int cpuMode)
    : QDialog(parent), form_(std::make_unique<::Ui::SEL_CPU>()) {
    form_->setupUi(this);
    connect(form_->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(form_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form_->buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    (cpuMode == 1 ? form_->cpuARadio : form_->cpuBRadio)->setChecked(true);
}

SelectCpuDialog::~SelectCpuDialog() = default;

// A mode other than 1 preselects CPU B, so a caller passing 0 gets 2 back after OK.
int SelectCpuDialog::chosenCpuMode() const {
    return form_->cpuARadio->isChecked() ? 1 : 2;
}

bool runSelectCpuDialog(QWidget* parent, int& cpuMode) {
    SelectCpuDialog dialog(parent, cpuMode);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Assigned only after OK; Cancel leaves the caller's value as it was.
    cpuMode = dialog.chosenCpuMode();
    return true;
}

}  // namespace tarn
