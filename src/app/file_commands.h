#pragma once

// New, Open, Save and Save As, the save prompt before a document is dropped, and the closing
// and exit flows, over the program state. The window takes part through DocumentPane only.

#include <QString>
#include <string_view>

namespace tarn {

class FileDialogs;
class Ui;
struct ProgramState;

// What the file commands need of the main window.
class DocumentPane {
  public:
    virtual ~DocumentPane() = default;
    // The controls into the working copy.
    virtual void readPane() = 0;
    // The working copy into the controls.
    virtual void showDocument() = 0;
    // The caption from the current file's name.
    virtual void showTitle() = 0;
};

class FileCommands {
  public:
    FileCommands(ProgramState& state, Ui& ui, FileDialogs& files, DocumentPane& pane);

    // Start-up: `startFile` when given, else the file the history file names, else a new
    // document, in both copies. The pane is filled by the window afterwards.
    void start(const QString& startFile = {});

    void newDocument();
    void open();
    void save();
    void saveAs();

    // The closing flow: true when the window may close (unchanged, saved, or not to be
    // saved); false keeps it open.
    bool mayClose();
    // Leaving without asking (a stop signal; `why` says which, as in "stopped by SIGTERM"): a
    // changed document is kept in a frame file of its own (unsaved_copy.h), its own file stays
    // as last saved, and the user is told where it went.
    void keepUnsaved(std::string_view why);
    // Leaving the program: the loaded library is released and the history file written;
    // false when it could not be (the user has been told).
    bool leave();

  private:
    // "Save current file before closing?" when the document has changed; true when it may
    // be dropped (saved, or not to be saved).
    bool offerSave();
    // The Save As dialog, then the save under the chosen name. A save that wrote nothing
    // leaves the document's name as it was.
    bool saveUnderNewName();

    ProgramState& state_;
    Ui& ui_;
    FileDialogs& files_;
    DocumentPane& pane_;
};

}  // namespace tarn
