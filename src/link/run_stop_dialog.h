#pragma once

// "COMMOCHANGE" ("Change Run/Stop"): a slot and a side, started with Run (the default button,
// also Enter) or stopped with Stop; the side is remembered for the run and the slot shared
// with the other online windows; the dialog stays open after each.

#include <QDialog>
#include <memory>

#include "link/link_runner.h"

namespace Ui {
class COMMOCHANGE;
}

namespace tarn {

struct RunStopChoice;
struct SharedSlot;

class RunStopDialog : public QDialog {
    Q_OBJECT

  public:
    // Opens on the shared slot and the choice's side; Run and Stop store both.
    RunStopDialog(QWidget* parent, RunStopChoice& choice, SharedSlot& slot, LinkRunner run);
    ~RunStopDialog() override;

    ::Ui::COMMOCHANGE& form() { return *form_; }

  private:
    void storeChoice();

    std::unique_ptr<::Ui::COMMOCHANGE> form_;
    RunStopChoice& choice_;
    SharedSlot& slot_;
    LinkRunner run_;
};

}  // namespace tarn
