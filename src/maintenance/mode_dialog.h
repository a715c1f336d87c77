#pragma once

// "DlgSetMode" ("Online Change Mode"): the window over ModeDialogState. Every opening starts
// from Local, User Defined, User Defined, Stand Alone; the controls are copied into the
// state before each rule or command runs and shown from it afterwards.

#include <QDialog>
#include <memory>

#include "link/link_runner.h"
#include "maintenance/mode_dialog_state.h"

namespace Ui {
class DlgSetMode;
}

class QRadioButton;

namespace tarn {

class ModeDialog : public QDialog {
    Q_OBJECT

  public:
    ModeDialog(QWidget* parent, LinkRunner run);
    ~ModeDialog() override;

    ::Ui::DlgSetMode& form() { return *form_; }
    const ModeDialogState& state() const { return state_; }

  private:
    // Controls into the state, and the state into the controls.
    void storeState();
    void showState();
    void applyRule();
    void write();
    void read();

    std::unique_ptr<::Ui::DlgSetMode> form_;
    ModeDialogState state_;
    LinkRunner run_;
};

}  // namespace tarn
