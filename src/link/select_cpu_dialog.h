#pragma once

// "Select CPU" (template "SEL_CPU"): CPU A or B of a redundant controller, asked at Connect.

#include <QDialog>
#include <memory>

namespace Ui {
class SEL_CPU;
}

namespace tarn {

class SelectCpuDialog : public QDialog {
    Q_OBJECT

  public:
    // Shows "CPU-A" for `cpuMode` 1, otherwise "CPU-B".
    SelectCpuDialog(QWidget* parent, int cpuMode);
    ~SelectCpuDialog() override;

    ::Ui::SEL_CPU& form() { return *form_; }
    // 1 for CPU A, 2 for CPU B.
    int chosenCpuMode() const;

  private:
    std::unique_ptr<::Ui::SEL_CPU> form_;
};

// Runs the dialog; OK stores the choice in `cpuMode` and gives true, Cancel gives false.
bool runSelectCpuDialog(QWidget* parent, int& cpuMode);

}  // namespace tarn
