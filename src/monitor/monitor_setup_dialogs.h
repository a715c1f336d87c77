#pragma once

// The two setup dialogs of the monitors: "Slot No/Channel Setting" (template "MONITORGATE")
// for the receive monitor and "Parameter Setting" (template "MTR2PARA") for the send monitor.
// Each shows its settings record and writes it back only at OK.

#include <QDialog>
#include <memory>

#include "monitor/monitor_settings.h"

namespace Ui {
class MONITORGATE;
class MTR2PARA;
}  // namespace Ui

namespace tarn {

class MonitorGateDialog : public QDialog {
    Q_OBJECT

  public:
    MonitorGateDialog(QWidget* parent, const ReceiveMonitorSettings& settings);
    ~MonitorGateDialog() override;

    ::Ui::MONITORGATE& form() { return *form_; }
    // The settings as OK takes them.
    ReceiveMonitorSettings chosen() const;

  private:
    std::unique_ptr<::Ui::MONITORGATE> form_;
};

class MonitorParameterDialog : public QDialog {
    Q_OBJECT

  public:
    MonitorParameterDialog(QWidget* parent, const SendMonitorSettings& settings);
    ~MonitorParameterDialog() override;

    ::Ui::MTR2PARA& form() { return *form_; }
    SendMonitorSettings chosen() const;

  private:
    std::unique_ptr<::Ui::MTR2PARA> form_;
};

// Run the dialogs: OK stores the choice and gives 1, Cancel (or Escape) gives 0 and leaves
// the settings as they were.
int runMonitorGateDialog(QWidget* parent, ReceiveMonitorSettings& settings);
int runMonitorParameterDialog(QWidget* parent, SendMonitorSettings& settings);

}  // namespace tarn
