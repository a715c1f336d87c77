#pragma once

// "DlgWriteLib" ("Write Library"): the loaded library's path and description, a slot (none
// selected at opening) and Write, which sends the library into that slot's flash memory. The
// dialog stays open after each Write.

#include <QDialog>
#include <memory>

#include "link/link_runner.h"

namespace Ui {
class DlgWriteLib;
}

namespace tarn {

struct LibraryState;

class LibraryWriteDialog : public QDialog {
    Q_OBJECT

  public:
    LibraryWriteDialog(QWidget* parent, const LibraryState& library, LinkRunner run);
    ~LibraryWriteDialog() override;

    ::Ui::DlgWriteLib& form() { return *form_; }

  private:
    void write();

    std::unique_ptr<::Ui::DlgWriteLib> form_;
    const LibraryState& library_;
    LinkRunner run_;
};

}  // namespace tarn
