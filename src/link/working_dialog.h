#pragma once

// The working dialog "WorkingState" of a block transfer: its text, the rate as a number and as
// a bar, and Cancel, the only way to cancel (Esc and the window's Close do nothing).

#include <QDialog>
#include <memory>

namespace Ui {
class WorkingState;
}

namespace tarn {

class WorkingDialog : public QDialog {
    Q_OBJECT

  public:
    WorkingDialog(QWidget* parent, const QString& caption, const QString& text, bool& cancelFlag);
    ~WorkingDialog() override;

    ::Ui::WorkingState& form() { return *form_; }
    void setRate(int rate);
    // Closes the dialog for good, as the end of the transfer does.
    void finish();

    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::unique_ptr<::Ui::WorkingState> form_;
    bool& cancelFlag_;
    bool finishing_ = false;
};

}  // namespace tarn
