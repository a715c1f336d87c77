#pragma once

// "DlgSysInfo" ("System Infomation"): reads the description of the library or the OS that the
// module in a slot holds. It opens with the online windows' shared slot selected, and Read
// makes its slot the shared one. The dialog stays open after each Read.

#include <QDialog>
#include <memory>
#include <string>

#include "link/link_runner.h"

namespace Ui {
class DlgSysInfo;
}

namespace tarn {

struct SharedSlot;

class SystemInfoDialog : public QDialog {
    Q_OBJECT

  public:
    SystemInfoDialog(QWidget* parent, SharedSlot& slot, LinkRunner run);
    ~SystemInfoDialog() override;

    ::Ui::DlgSysInfo& form() { return *form_; }

  private:
    void read();

    std::unique_ptr<::Ui::DlgSysInfo> form_;
    SharedSlot& slot_;
    LinkRunner run_;
    std::string description_;
};

}  // namespace tarn
