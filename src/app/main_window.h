#pragma once

// The main window "RoDodozi": the basic parameters pane, the frame list with the summary of
// the selected frame, the menu "RoDodoziMenu" and the four accelerators, and the dispatch of
// every numbered command through the command table (command_table.h) to the file commands,
// the link controller and the dialogs. EditorAssembly puts it together with its parts.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string_view>

#include "app/command_host.h"
#include "app/command_ids.h"
#include "app/editor_dialogs.h"
#include "app/file_commands.h"
#include "editing/frame_history.h"
#include "state/program_state.h"

namespace Ui {
class RoDodozi;
}

class QAction;

namespace tarn {

class FileDialogs;
class LinkController;
class Ui;

class MainWindow : public QMainWindow, public DocumentPane, private CommandHost {
    Q_OBJECT

  public:
    MainWindow(ProgramState& state, Ui& ui, FileDialogs& files, LinkController& link,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The windows the commands open. The window takes no command before they are installed.
    void setDialogs(EditorDialogs& dialogs);

    // The one-time initialisation after the window exists: history file, last frame file (or
    // `startFile` when given) or a new document, pane, caption, focus and the not-connected
    // menu.
    void initialise(const QString& startFile = {});

    // Runs command `id` as the menu, an accelerator or a control would.
    void command(int id);

    ::Ui::RoDodozi& form() { return *form_; }
    // The menu action of a command (also the two spare numbers 112 and 113), or null.
    QAction* commandAction(int id) const;
    // The default beep; tests listen for it here.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // The selected line of the frame list, or -1.
    int selectedFrame() const;

    // Menu states: every command's enabling from its rule in the command table.
    void setConnectedMenus(bool connected);
    void setStatusText(const QString& text);

    // The pane, for the file commands and for dialogs that change the working copy.
    void readPane() override;
    void showDocument() override;
    void showTitle() override;

    // The close a stop signal asks for (`why`: "stopped by SIGTERM"): nothing is asked, a
    // changed document is kept in a file of its own, the module's session ends as at any
    // close. False while an exchange runs (it was cancelled; ask again once it has ended)
    // and before the initialisation.
    bool closeForStopSignal(std::string_view why);

    void setVisible(bool visible) override;
    // True when the history file could not be written at exit (the program then ends with
    // a non-zero status).
    bool historyLost() const { return historyLost_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Every action that carries a command number.
    QList<QAction*> commandActions() const;
    void showFrameSummary(int index);

    void setUpControls();
    void wireControls();
    void updateMenus();

    // What the commands of the table act on.
    FileCommands& fileCommands() override { return files_; }
    LinkController& link() override { return link_; }
    EditorDialogs& dialogs() override { return *dialogs_; }
    DocumentPane& pane() override { return *this; }
    void closeWindow() override { close(); }
    void focusNext() override { focusCycle(1); }
    void clearSelectedFrame() override;
    void editSelectedFrame() override;
    void undoFrameChange() override;
    void redoFrameChange() override;
    void libraryOpened() override;

    // Frame list.
    void editFrame(int index);
    void refreshFrame(int index);
    // One step along the Tab ring: 1 forwards (Tab), -1 backwards (Shift+Tab).
    void focusCycle(int step);
    // The caption with the desktop's "modified" marker while the document counts as changed.
    void showModified();
    // Undo and Redo of frame changes: the record they changed is shown again.
    void showHistoryStep(int index);

    void connectionChanged(bool connected);
    // The bottom line from the link: the CPU status and the shared slot.
    void showLinkStatus();

    ProgramState& state_;
    LinkController& link_;
    FileCommands files_;
    std::unique_ptr<::Ui::RoDodozi> form_;
    EditorDialogs* dialogs_ = nullptr;
    // The frame changes since the document was created, opened or read.
    FrameHistory history_;
    std::function<void()> beep_;
    QString caption_;  // the caption as showTitle made it; null before the initialisation
    bool connected_ = false;
    bool libraryLoaded_ = false;
    bool busyPointer_ = false;  // the wait pointer this window set while Connect waits
    bool initialised_ = false;
    bool exited_ = false;
    bool historyLost_ = false;
};

}  // namespace tarn
