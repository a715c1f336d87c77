#pragma once

// "DlgWriteLib" ("Write Library"): the loaded library's path and description, a slot (the
// online windows' shared slot at opening) and Write, which asks and then sends the library
// into that slot's flash memory, making the slot the shared one. The dialog stays open after
// each Write.

#include <QDialog>
#include <memory>

#include "link/link_runner.h"

namespace Ui {
class DlgWriteLib;
}

namespace tarn {

struct LibraryState;
struct SharedSlot;

class LibraryWriteDialog : public QDialog {
    Q_OBJECT

  public:
    LibraryWriteDialog(QWidget* parent, const LibraryState& library, SharedSlot& slot,
                       LinkRunner run);
    ~LibraryWriteDialog() override;

    ::Ui::DlgWriteLib& form() { return *form_; }

  private:
    void write();

    std::unique_ptr<::Ui::DlgWriteLib> form_;
    const LibraryState& library_;
    SharedSlot& slot_;
    LinkRunner run_;
};

}  // namespace tarn
