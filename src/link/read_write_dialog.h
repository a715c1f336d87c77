#pragma once

// "COMMREAD" in its three variants: Read, Write and Verify. The slot list (opening on the
// online windows' shared slot), the side (Read chooses it; Write and Verify show the
// document's side, greyed) and the option; button 311 stores them in the variant's remembered
// choice and the shared slot and runs the command; the dialog stays open.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "link/link_runner.h"

namespace Ui {
class COMMREAD;
}

namespace tarn {

class FrameDocument;
struct SharedSlot;
struct TransferChoice;

enum class TransferVariant { Read, Write, Verify };

// What the dialog works on; everything outlives the dialog.
struct TransferWindowSetup {
    TransferVariant variant = TransferVariant::Read;
    TransferChoice* choice = nullptr;    // the variant's remembered record
    SharedSlot* slot = nullptr;          // the online windows' slot; null: the record's own
    FrameDocument* working = nullptr;    // read into, written from, verified
    std::string path;                    // the current frame file's path, for the questions
    QString caption;                     // "Read (untitled.frm)", "Write (/path/x.frm)", ...
    QString directory;                   // where "frame.dwn" lives (empty: current directory)
    LinkRunner run;                      // runs each exchange
    std::function<void()> documentRead;  // after a read that changed the working copy
};

class ReadWriteDialog : public QDialog {
    Q_OBJECT

  public:
    ReadWriteDialog(QWidget* parent, TransferWindowSetup setup);
    ~ReadWriteDialog() override;

    ::Ui::COMMREAD& form() { return *form_; }
    // True once a read changed the working copy.
    bool documentChanged() const { return changed_; }

  private:
    void storeChoice();
    void press();
    void read();
    void write();
    void verify();
    void showOutcome(const std::string& text);

    std::unique_ptr<::Ui::COMMREAD> form_;
    TransferWindowSetup setup_;
    bool changed_ = false;
};

// The button text of each variant: "Read", "Write", "Verify".
QString transferButtonText(TransferVariant variant);

}  // namespace tarn
