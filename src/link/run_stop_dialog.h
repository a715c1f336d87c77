#pragma once

// "COMMOCHANGE" ("Change Run/Stop"): a slot and a side, started with Run (the default button,
// also Enter) or stopped with Stop; the choice is remembered for the run, the dialog stays
// open after each.

#include <QDialog>
#include <memory>

#include "link/link_runner.h"

namespace Ui {
class COMMOCHANGE;
}

namespace tarn {

struct RunStopChoice;

class RunStopDialog : public QDialog {
    Q_OBJECT

  public:
    RunStopDialog(QWidget* parent, RunStopChoice& choice, LinkRunner run);
    ~RunStopDialog() override;

    ::Ui::COMMOCHANGE& form() { return *form_; }

  private:
    void storeChoice();

    std::unique_ptr<::Ui::COMMOCHANGE> form_;
    RunStopChoice& choice_;
    LinkRunner run_;
};

}  // namespace tarn
