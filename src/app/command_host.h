#pragma once

// What the run functions of the command table act on: the file commands, the link, the
// windows the commands open, the pane, and the main window's own frame list, Tab ring and
// frame history. The main window is the host.

namespace tarn {

class DocumentPane;
class EditorDialogs;
class FileCommands;
class LinkController;

class CommandHost {
  public:
    virtual ~CommandHost() = default;

    virtual FileCommands& fileCommands() = 0;
    virtual LinkController& link() = 0;
    virtual EditorDialogs& dialogs() = 0;
    virtual DocumentPane& pane() = 0;

    // Exit and Close: the closing flow of the window.
    virtual void closeWindow() = 0;
    // Tab: the next control of the Tab ring.
    virtual void focusNext() = 0;
    // Delete and Enter on the frame list: clear the selected frame, or edit it (record 0
    // when no line is selected); elsewhere they do nothing.
    virtual void clearSelectedFrame() = 0;
    virtual void editSelectedFrame() = 0;
    virtual void undoFrameChange() = 0;
    virtual void redoFrameChange() = 0;
    // Open Lib has loaded a library: Flash Write is enabled for the rest of the run.
    virtual void libraryOpened() = 0;
};

}  // namespace tarn
