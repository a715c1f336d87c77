#pragma once

// The editor's side of the Ui seam: message boxes, the modeless working dialog of the block
// transfers, and the two ways of serving the window messages while an exchange runs.

#include <QObject>
#include <QPointer>

#include "app/window_owned.h"
#include "link/working_dialog.h"
#include "seams/user_seam.h"

class QWidget;

namespace tarn {

class EditorUi : public QObject, public Ui, public WindowOwned {
    Q_OBJECT

  public:
    // `owner` owns message boxes and dialogs unless a modal dialog is open.
    explicit EditorUi(QWidget* owner = nullptr);
    ~EditorUi() override;
    void setOwner(QWidget* owner) override { owner_ = owner; }

    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons = Buttons::Ok) override;
    void openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) override;
    void setWorkingRate(int rate) override;
    void closeWorking() override;
    void serveMessages() override;
    void keepPainted() override;
    bool chooseCpu(int& cpuMode) override;

    // The open working dialog, or null.
    WorkingDialog* workingDialog() const { return working_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* currentOwner() const;
    Answer unattendedMessage(std::string_view text, std::string_view caption, Buttons buttons);

    QPointer<QWidget> owner_;
    QPointer<WorkingDialog> working_;
    bool* cancelFlag_ = nullptr;  // the open working dialog's
    bool filtering_ = false;
};

}  // namespace tarn
