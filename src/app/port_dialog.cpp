#include "app/port_dialog.h"

#include <QPushButton>

#include "ui_PORT.h"

namespace tarn {

PortDialog::PortDialog(QWidget* parent, int comPort, int cpuMode,
                       const std::array<QString, 4>& devices)
    : QDialog(parent), form_(std::make_unique<::Ui::PORT>()) {
    form_->setupUi(this);
    connect(form_->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(form_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter means OK from the moment the dialog exists, not only once it is shown.
    form_->buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    QLabel* deviceLabels[] = {form_->com1Device, form_->com2Device, form_->com3Device,
                              form_->com4Device};
    for (int i = 0; i < 4; ++i) {
        deviceLabels[i]->setText(devices[static_cast<std::size_t>(i)]);
    }

    QRadioButton* com[] = {form_->com1Radio, form_->com2Radio, form_->com3Radio, form_->com4Radio};
    com[comPort >= 0 && comPort <= 2 ? comPort : 3]->setChecked(true);
    (cpuMode == 0 ? form_->singleRadio : form_->redundancyRadio)->setChecked(true);
}

PortDialog::~PortDialog() = default;

int PortDialog::chosenComPort() const {
    if (form_->com1Radio->isChecked()) {
        return 0;
    }
    if (form_->com2Radio->isChecked()) {
        return 1;
    }
    return form_->com3Radio->isChecked() ? 2 : 3;
}

int PortDialog::chosenCpuMode() const {
    return form_->singleRadio->isChecked() ? 0 : 1;
}

int runPortDialog(QWidget* parent, int& comPort, int& cpuMode,
                  const std::array<QString, 4>& devices) {
    PortDialog dialog(parent, comPort, cpuMode, devices);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    comPort = dialog.chosenComPort();
    // Redundancy starts again from CPU A.
    cpuMode = dialog.chosenCpuMode();
    return 1;
}

}  // namespace tarn
