#pragma once

// The windows the user opens from the main window, behind one interface so that the window
// and its commands can be driven by stand-ins. The editor's implementation is
// QtEditorDialogs; the command table (command_table.h) says which command opens which.

namespace tarn {

class EditorDialogs {
  public:
    virtual ~EditorDialogs() = default;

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
    // File > Export Wireshark dissector...: where to write the dissector of the working copy,
    // after the pane has been read into it.
    virtual void exportDissector() = 0;
    // "COM Port Selection"; true after OK (the choice is in the program state).
    virtual bool selectPort() = 0;
    virtual void about() = 0;
};

}  // namespace tarn
