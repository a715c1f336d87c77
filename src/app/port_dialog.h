#pragma once

// "COM Port Selection" (template "PORT"): the PC's COM port and the controller type.

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

#include "serial/com_port.h"

namespace Ui {
class PORT;
}

class QRadioButton;

namespace tarn {

class PortDialog : public QDialog {
    Q_OBJECT

  public:
    // Shows `comPort` and `cpuMode`, and beside each COM choice the device it resolves to.
    PortDialog(QWidget* parent, int comPort, int cpuMode,
               const std::array<QString, kComPortCount>& devices);
    ~PortDialog() override;

    ::Ui::PORT& form() { return *form_; }
    // The choice as OK takes it: COM1..COM4 as 0..3, and 0 single or 1 redundancy.
    int chosenComPort() const;
    int chosenCpuMode() const;

  private:
    std::array<QRadioButton*, kComPortCount> comRadios() const;

    std::unique_ptr<::Ui::PORT> form_;
};

// Runs the dialog; OK stores the choice and gives 1, Cancel changes nothing and gives 0.
int runPortDialog(QWidget* parent, int& comPort, int& cpuMode,
                  const std::array<QString, kComPortCount>& devices);

}  // namespace tarn
