#pragma once

// The About box (template "AboutBox").

#include <QDialog>
#include <memory>

namespace Ui {
class AboutBox;
}

namespace tarn {

class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

    ::Ui::AboutBox& form() { return *form_; }

    // OK and Esc both close it with result 1.
    void reject() override { done(1); }

  private:
    std::unique_ptr<::Ui::AboutBox> form_;
};

}  // namespace tarn
