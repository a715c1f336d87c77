#pragma once

// "BCC Setting" (template "BCCSET"): the data type, the check rule, the range and the mask of
// a frame's block check, over the segment editor's working BCC settings. The window mirrors a
// BccDialogState; the rules are the core's.

#include <QDialog>
#include <array>
#include <memory>

#include "editing/bcc_settings.h"

namespace Ui {
class BCCSET;
}

class QRadioButton;

namespace tarn {

class Ui;

class BccDialog : public QDialog {
    Q_OBJECT

  public:
    // Opens over `bcc`. "OK" reads the controls into `bcc`, step by step: a refused "OK"
    // leaves there what it read before the refusal, even when the dialog is cancelled then.
    BccDialog(QWidget* parent, WorkingBcc& bcc, Ui& ui);
    ~BccDialog() override;

    ::Ui::BCCSET& form() { return *form_; }
    const BccDialogState& state() const { return state_; }
    // The rule buttons by code: element rule - 1 for the rules 1..8.
    std::array<QRadioButton*, 8> ruleButtons() const;

  public slots:
    void accept() override;

  private:
    void readControls();
    void showState();
    void ruleClicked(int rule);

    std::unique_ptr<::Ui::BCCSET> form_;
    WorkingBcc& bcc_;
    Ui& ui_;
    BccDialogState state_;
};

// Runs the dialog over `bcc`; true when it closed with "OK".
bool runBccDialog(QWidget* parent, WorkingBcc& bcc, Ui& ui);

}  // namespace tarn
