#include "app/file_commands.h"

#include <QFile>
#include <QFileInfo>

#include "app/file_dialogs.h"
#include "app/program_start.h"
#include "document/frame_file.h"
#include "document/history_file.h"
#include "document/long_path_memory.h"
#include "document/unsaved_copy.h"
#include "editing/frame_file_check.h"
#include "seams/user_seam.h"
#include "state/program_state.h"

namespace tarn {

FileCommands::FileCommands(ProgramState& state, Ui& ui, FileDialogs& files, DocumentPane& pane)
    : state_(state), ui_(ui), files_(files), pane_(pane) {}

void FileCommands::start(const QString& startFile) {
    const bool existing =
        chooseStartDocument(state_.history, state_.filesDir, startFile, state_.longPaths) ==
        StartDocument::Existing;
    if (existing && !confirmFrameFile(historyPath(state_.history), ui_)) {
        state_.history.clear();  // not opened: the editor starts untitled
        resetDocument(state_.docs);
    } else if (!existing || !openFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        resetDocument(state_.docs);
    }
    copySavedToWorking(state_.docs);
}

bool FileCommands::saveUnderNewName() {
    const HistoryRecord before = state_.history;
    if (!runSaveAsDialog(files_, state_.history)) {
        return false;
    }
    pane_.readPane();
    if (!saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        // Nothing was written under the new name: the document is still what it was called,
        // so the next Save asks again instead of writing to a name the caption never showed.
        state_.history = before;
        return false;
    }
    return true;
}

bool FileCommands::offerSave() {
    if (isUnchanged(state_.docs)) {
        return true;
    }
    Answer a = ui_.showMessage("Save current file before closing?", "Computer Link", Icon::Question,
                               Buttons::YesNoCancel);
    if (a == Answer::Cancel) {
        return false;
    }
    if (a == Answer::No) {
        return true;
    }
    if (isUntitled(state_.history)) {
        return saveUnderNewName();
    }
    return saveFrameFile(state_.docs, state_.history, state_.comPort, ui_);
}

void FileCommands::newDocument() {
    pane_.readPane();
    if (!offerSave()) {
        return;
    }
    state_.history.clear();
    resetDocument(state_.docs);
    copySavedToWorking(state_.docs);
    pane_.showTitle();
    pane_.showDocument();
}

void FileCommands::open() {
    pane_.readPane();
    if (!offerSave()) {
        return;
    }
    const HistoryRecord before = state_.history;
    if (!runOpenDialog(files_, state_.history)) {
        return;
    }
    const bool exists = QFileInfo::exists(historyPath(state_.history));
    if (exists && !confirmFrameFile(historyPath(state_.history), ui_)) {
        state_.history = before;  // as if the dialog had been cancelled
        return;
    }
    if (!exists) {
        // A new document that already carries the chosen name; written at the first Save.
        resetDocument(state_.docs);
    } else if (!openFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        resetDocument(state_.docs);
    }
    copySavedToWorking(state_.docs);
    pane_.showTitle();
    pane_.showDocument();
}

void FileCommands::save() {
    if (isUntitled(state_.history)) {
        saveAs();
        return;
    }
    pane_.readPane();
    if (saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        pane_.showTitle();
    }
}

void FileCommands::saveAs() {
    if (saveUnderNewName()) {
        pane_.showTitle();
    }
}

bool FileCommands::mayClose() {
    // The same prompt as before New and Open.
    pane_.readPane();
    return offerSave();
}

void FileCommands::keepUnsaved(std::string_view why) {
    pane_.readPane();
    if (isUnchanged(state_.docs)) {
        return;
    }
    const QString documentPath =
        isUntitled(state_.history) ? QString() : historyPath(state_.history);
    const UnsavedCopy copy =
        keepUnsavedCopy(state_.docs, documentPath, state_.filesDir, state_.comPort);
    if (!copy.path.isEmpty()) {
        ui_.showMessage(std::string(why) + ": the changes not saved are kept in\n" +
                            QFile::encodeName(copy.path).toStdString(),
                        "Computer Link", Icon::Information);
    } else {
        ui_.showMessage(std::string(why) + ": the changes not saved could not be kept.\n" +
                            (copy.failure ? copy.failure->text() : std::string()),
                        "File Save Error", Icon::Warning);
    }
}

bool FileCommands::leave() {
    state_.library = LibraryState{};
    // The old history file stays as it was when the new one cannot be written, and the user
    // is told. A path it cannot hold goes to the user's settings; once one it holds is
    // written, the settings forget theirs.
    if (!saveHistoryFile(state_.history, state_.filesDir, ui_)) {
        return false;
    }
    if (state_.longPaths != nullptr) {
        keepLongPath(state_.history, state_.filesDir, *state_.longPaths);
    }
    return true;
}

}  // namespace tarn
