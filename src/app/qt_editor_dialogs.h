#pragma once

// The editor's windows: the one place that constructs each subsystem's dialog. Each dialog
// is opened in the matching member in front of the owner widget; its exchanges run through
// runner() (the link controller), so that the busy rule and the port-closed rule hold. The
// Read dialog stays open after a read: it shows the read document at once through the pane.

#include <QPointer>
#include <QString>

#include "app/editor_dialogs.h"
#include "link/link_runner.h"
#include "link/read_write_dialog.h"
#include "monitor/monitor_window.h"

class QWidget;

namespace tarn {

class LinkController;
class DocumentPane;
class Ui;
struct ProgramState;
struct TransferChoice;

class QtEditorDialogs : public EditorDialogs {
  public:
    // The windows stand in front of `owner`; a read shows its document in `pane`.
    QtEditorDialogs(ProgramState& state, Ui& ui, LinkController& link, DocumentPane& pane,
                    QWidget& owner);

    bool editFrame(int index) override;
    bool readFromModule() override;
    void writeToModule() override;
    void verifyModule() override;
    void changeRunStop() override;
    void changeMode() override;
    void showSystemInfo() override;
    void writeLibrary() override;
    bool openLibrary() override;
    void receiveMonitor() override;
    void sendMonitor() override;
    void exportDissector() override;
    bool selectPort() override;
    void about() override;

  private:
    QWidget* owner() const;
    // Runs the exchanges of a window on the link, under its busy rule.
    LinkRunner runner();
    // A Read, Write or Verify window over the working copy.
    bool runTransferWindow(TransferVariant variant, TransferChoice& choice);

    ProgramState& state_;
    Ui& ui_;
    LinkController& link_;
    DocumentPane& pane_;
    QPointer<QWidget> owner_;
};

}  // namespace tarn
