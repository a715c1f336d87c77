#pragma once

// The windows the user opens from the main window, behind one interface so that the window
// and its commands can be driven by stand-ins. The editor's implementation is
// QtEditorDialogs; a window that is not part of this build yet is reported by has(), and the
// main window disables its command.

#include <QString>

namespace tarn {

// The windows behind the commands of the main window.
enum class EditorWindow {
    SegmentEditor,   // "SgEditor": Enter or a double-click on the frame list
    ReadWrite,       // "COMMREAD": Read and Write
    Verify,          // "COMMREAD" as Verify: the module against the document
    RunStop,         // "COMMOCHANGE"
    OperationMode,   // "DlgSetMode"
    SystemInfo,      // "DlgSysInfo": Flash Memory, Information
    LibraryWrite,    // "DlgWriteLib": Flash Memory, Write
    LibraryOpen,     // the library file chooser of Open Lib
    ReceiveMonitor,  // "MONITORGATE", then "MONITOR2"
    SendMonitor,     // "MTR2PARA", then "MONITOR2"
    Port,            // "PORT"
    About,           // "AboutBox"
};

// Why a command is greyed while its window does not exist, for its status tip.
QString missingWindowTip(EditorWindow window);

class EditorDialogs {
  public:
    virtual ~EditorDialogs() = default;

    // Whether `window` exists; the others are never opened.
    virtual bool has(EditorWindow window) const = 0;

    // The segment editor for record `index` (0..63); true when it changed the record.
    virtual bool editFrame(int index) = 0;
    // Read and Write, after the pane has been read into the working copy. Read gives true
    // when it replaced (part of) the working copy, which the window then shows again.
    virtual bool readFromModule() = 0;
    virtual void writeToModule() = 0;
    // Verify, after the pane has been read into the working copy (which it leaves as it is).
    virtual void verifyModule() = 0;
    virtual void changeRunStop() = 0;
    virtual void changeMode() = 0;
    virtual void showSystemInfo() = 0;
    virtual void writeLibrary() = 0;
    // True when a library file was loaded; Flash Write is enabled from then on.
    virtual bool openLibrary() = 0;
    // The setup dialog, then the monitor when the setup ends with OK.
    virtual void receiveMonitor() = 0;
    virtual void sendMonitor() = 0;
    // "COM Port Selection"; true after OK (the choice is in the program state).
    virtual bool selectPort() = 0;
    virtual void about() = 0;
};

}  // namespace tarn
