#include "app/port_dialog.h"

#include <QPushButton>

#include "ui_PORT.h"

namespace tarn {

PortDialog::PortDialog(QWidget* parent, int comPort, int cpuMode,
                       const std::array<QString, kComPortCount>& devices)
    : QDialog(parent), form_(std::make_unique<::Ui::PORT>()) {
    form_->setupUi(this);
    connect(form_->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(form_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter means OK from the moment the dialog exists, not only once it is shown.
    form_->buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    const std::array<QLabel*, kComPortCount> deviceLabels = {form_->com1Device, form_->com2Device,
                                                             form_->com3Device, form_->com4Device};
    for (std::size_t i = 0; i < deviceLabels.size(); ++i) {
        deviceLabels[i]->setText(devices[i]);
    }
    comRadios()[static_cast<std::size_t>(comPortChoice(comPort))]->setChecked(true);
    (cpuMode == 0 ? form_->singleRadio : form_->redundancyRadio)->setChecked(true);
}

PortDialog::~PortDialog() = default;

std::array<QRadioButton*, kComPortCount> PortDialog::comRadios() const {
    return {form_->com1Radio, form_->com2Radio, form_->com3Radio, form_->com4Radio};
}

int PortDialog::chosenComPort() const {
    // The first checked of COM1..COM3, else COM4.
    const auto radios = comRadios();
    for (int i = 0; i + 1 < kComPortCount; ++i) {
        if (radios[static_cast<std::size_t>(i)]->isChecked()) {
            return i;
        }
    }
    return kComPortCount - 1;
}

int PortDialog::chosenCpuMode() const {
    return form_->singleRadio->isChecked() ? 0 : 1;
}

int runPortDialog(QWidget* parent, int& comPort, int& cpuMode,
                  const std::array<QString, kComPortCount>& devices) {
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
