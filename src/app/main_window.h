#pragma once

// The main window "RoDodozi": the basic parameters pane, the frame list with the summary of
// the selected frame, the menu "RoDodoziMenu" and the four accelerators, and the dispatch of
// every numbered command.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

#include "state/program_state.h"

namespace Ui {
class RoDodozi;
}

class QAction;

namespace tarn {

class FileDialogs;
class Ui;

// Command numbers of the main window.
namespace cmd {
inline constexpr int kNew = 101;
inline constexpr int kOpen = 102;
inline constexpr int kSave = 103;
inline constexpr int kSaveAs = 104;
inline constexpr int kOpenLib = 126;
inline constexpr int kExit = 106;
inline constexpr int kClose = 2;
inline constexpr int kConnect = 107;
inline constexpr int kDisconnect = 108;
inline constexpr int kRead = 109;
inline constexpr int kWrite = 100;
inline constexpr int kRunStop = 111;
inline constexpr int kSpare112 = 112;
inline constexpr int kSpare113 = 113;
inline constexpr int kOnlineChangeMode = 129;
inline constexpr int kFlashInfo = 127;
inline constexpr int kFlashWrite = 128;
inline constexpr int kPort = 1103;
inline constexpr int kReceiveFrame = 701;
inline constexpr int kSendFrame = 702;
inline constexpr int kAbout = 114;
inline constexpr int kTab = 119;
inline constexpr int kDelete = 120;
inline constexpr int kEnter = 122;
}  // namespace cmd

// The dialogs of the other subsystems, opened by the menu. An empty entry shows nothing.
struct EditorDialogs {
    std::function<void(int index)> segmentEditor;  // modal "SgEditor" for one record
    std::function<void()> read;                    // "COMMREAD", read variant
    std::function<void()> write;                   // "COMMREAD", write variant
    std::function<void()> runStop;                 // "COMMOCHANGE"
    std::function<void()> onlineChangeMode;        // "DlgSetMode"
    std::function<void()> flashInfo;               // "DlgSysInfo"
    std::function<void()> flashWrite;              // "DlgWriteLib"
    std::function<bool()> openLib;                 // true when a library was loaded
    std::function<void()> receiveMonitor;          // "MONITORGATE", then "MONITOR2"
    std::function<void()> sendMonitor;             // "MTR2PARA", then "MONITOR2"
};

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    MainWindow(ProgramState& state, Ui& ui, FileDialogs& files, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one-time initialisation after the window exists: history file, last frame file or
    // a new document, pane, caption, focus and the not-connected menu.
    void initialise();

    // Runs command `id` as the menu, an accelerator or a control would.
    void command(int id);

    ::Ui::RoDodozi& form() { return *form_; }
    EditorDialogs& dialogs() { return dialogs_; }
    // The menu action of a command (also the two spare numbers 112 and 113), or null.
    QAction* commandAction(int id) const;
    // The default beep; tests listen for it here.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // The selected line of the frame list, or -1.
    int selectedFrame() const;
    void showFrameSummary(int index);
    void showTitle();
    // Fills the pane from the working copy again, as after a read from the module.
    void refreshDocument();

    // Menu states.
    void setConnectedMenus(bool connected);
    void enableFlashWrite();
    void setStatusText(const QString& text);
    // The device each of COM1..COM4 resolves to, shown by the Port dialog.
    void setComDevices(const std::array<QString, 4>& devices) { comDevices_ = devices; }
    // True when the history file could not be written at exit (the program then ends with
    // a non-zero status).
    bool historyLost() const { return historyLost_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void wireControls();
    int acceleratorFor(const QKeyEvent& key) const;

    // File commands.
    enum class SaveFailure { KeepName, ForgetName };
    bool offerSave(SaveFailure failure);
    void newCommand();
    void openCommand();
    void saveCommand();
    void saveAsCommand();
    bool closingFlow();
    void exitFlow();

    // Frame list.
    void editFrame(int index);
    void clearSelectedFrame();
    void refreshFrame(int index);
    void focusCycle();

    void connectCommand();
    void disconnectCommand();
    void portCommand();
    void runDialog(const std::function<void()>& dialog);

    ProgramState& state_;
    Ui& ui_;
    FileDialogs& files_;
    std::unique_ptr<::Ui::RoDodozi> form_;
    EditorDialogs dialogs_;
    std::function<void()> beep_;
    QAction* spare112_ = nullptr;
    QAction* spare113_ = nullptr;
    std::array<QString, 4> comDevices_;
    bool initialised_ = false;
    bool exited_ = false;
    bool historyLost_ = false;
};

}  // namespace tarn
