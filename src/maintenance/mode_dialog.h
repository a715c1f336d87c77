#pragma once

// "DlgSetMode" ("Online Change Mode"): the window over ModeDialogState. Every opening starts
// from Local, User Defined, User Defined, Stand Alone on the online windows' shared slot; the
// controls are copied into the state before each rule or command runs and shown from it
// afterwards.

#include <QDialog>
#include <memory>

#include "link/link_runner.h"
#include "maintenance/mode_dialog_state.h"

namespace Ui {
class DlgSetMode;
}

class QRadioButton;

namespace tarn {

struct SharedSlot;

class ModeDialog : public QDialog {
    Q_OBJECT

  public:
    // Opens on the shared slot; Write and Read make their slot the shared one.
    ModeDialog(QWidget* parent, SharedSlot& slot, LinkRunner run);
    ~ModeDialog() override;

    ::Ui::DlgSetMode& form() { return *form_; }
    const ModeDialogState& state() const { return state_; }

  private:
    // Controls into the state, and the state into the controls.
    void storeState();
    void showState();
    void applyRule();
    // The slot the command runs on becomes the shared one.
    void useSlot();
    void write();
    void read();

    std::unique_ptr<::Ui::DlgSetMode> form_;
    ModeDialogState state_;
    SharedSlot& slot_;
    LinkRunner run_;
};

}  // namespace tarn
