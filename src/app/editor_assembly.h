#pragma once

// The one place that puts the editor together: the link controller over the front end's
// port and clock, the main window, the windows its commands open (QtEditorDialogs over the
// window as pane and owner), and the main window as the owner of the front end's message
// boxes and file choosers. main.cpp, the screenshot tool and the window tests build the
// editor through it; they still decide when the window is shown and initialised.

#include "app/link_controller.h"
#include "app/main_window.h"
#include "app/qt_editor_dialogs.h"

namespace tarn {

class Clock;
class EditorDialogs;
class FileDialogs;
class LinkPort;
class Ui;
struct ProgramState;

// What a front end brings. A Ui or FileDialogs that is also WindowOwned (window_owned.h) gets
// the main window as its owner for as long as the editor lives.
struct EditorParts {
    ProgramState& state;
    Ui& ui;
    FileDialogs& files;
    LinkPort& port;
    Clock& clock;
};

class EditorAssembly {
  public:
    explicit EditorAssembly(const EditorParts& parts);
    ~EditorAssembly();
    EditorAssembly(const EditorAssembly&) = delete;
    EditorAssembly& operator=(const EditorAssembly&) = delete;

    MainWindow& window() { return window_; }
    LinkController& link() { return link_; }
    // The editor's own windows, installed in the main window.
    QtEditorDialogs& dialogs() { return dialogs_; }
    // Other windows in their place (tests' stand-ins, which may wrap dialogs()).
    void useDialogs(EditorDialogs& dialogs);

  private:
    void setOwners(QWidget* owner);

    EditorParts parts_;
    LinkController link_;
    MainWindow window_;
    QtEditorDialogs dialogs_;
};

}  // namespace tarn
