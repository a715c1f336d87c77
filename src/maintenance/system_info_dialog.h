#pragma once

// "DlgSysInfo" ("System Infomation"): reads the description of the library or the OS that the
// module in a slot holds. No slot is selected at opening; Read does nothing until one is. The
// dialog stays open after each Read.

#include <QDialog>
#include <memory>
#include <string>

#include "link/link_runner.h"

namespace Ui {
class DlgSysInfo;
}

namespace tarn {

class SystemInfoDialog : public QDialog {
    Q_OBJECT

  public:
    SystemInfoDialog(QWidget* parent, LinkRunner run);
    ~SystemInfoDialog() override;

    ::Ui::DlgSysInfo& form() { return *form_; }

  private:
    void read();

    std::unique_ptr<::Ui::DlgSysInfo> form_;
    LinkRunner run_;
    std::string description_;
};

}  // namespace tarn
