#pragma once

// "COM Port Selection" (template "PORT"): the PC's COM port and the controller type, and
// the device each of COM1..COM4 stands for: one of the serial devices present or a typed
// path, kept in the user's settings at OK. Beside each choice it shows the device it
// resolves to and where that came from. The window mirrors a PortSelection.

#include <QDialog>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "serial/port_selection.h"
#include "serial/port_setup.h"
#include "serial/com_port.h"
#include "serial/serial_devices.h"

namespace Ui {
class PORT;
}

class QRadioButton;

namespace tarn {

class Ui;

class PortDialog : public QDialog {
    Q_OBJECT

  public:
    // Shows `comPort` and `cpuMode`; the assignments and the devices present come from
    // `ports`. Messages (a path that cannot be kept, settings that cannot be written) go
    // through `ui`.
    PortDialog(QWidget* parent, int comPort, int cpuMode, const PortSetup& ports, Ui& ui);
    ~PortDialog() override;

    ::Ui::PORT& form() { return *form_; }
    const PortSelection& selection() const { return selection_; }
    // The choice as OK takes it: COM1..COM4 as 0..3, and 0 single or 1 redundancy.
    int chosenComPort() const;
    int chosenCpuMode() const;
    // Lists the serial devices present again.
    void refreshDevices();

  public slots:
    // Keeps the assignments; stays open, after saying why, when they cannot be kept.
    void accept() override;

  private:
    std::array<QRadioButton*, kComPortCount> comRadios() const;
    void showChoice();
    void showResolutions();
    void showDevices();
    void deviceChosen();
    void selectListedDevice();

    std::unique_ptr<::Ui::PORT> form_;
    PortSetup ports_;
    Ui& ui_;
    PortSelection selection_;
    std::vector<SerialDevice> devices_;
};

// Runs the dialog; OK stores the choice (and the assignments) and gives 1, Cancel changes
// nothing and gives 0.
int runPortDialog(QWidget* parent, int& comPort, int& cpuMode, const PortSetup& ports, Ui& ui);

}  // namespace tarn
