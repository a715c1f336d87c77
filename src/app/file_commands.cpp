#include "app/file_commands.h"

#include <QFileInfo>

#include "app/file_dialogs.h"
#include "app/program_start.h"
#include "document/frame_file.h"
#include "document/history_file.h"
#include "document/long_path_memory.h"
#include "seams/user_seam.h"
#include "state/program_state.h"

namespace tarn {

FileCommands::FileCommands(ProgramState& state, Ui& ui, FileDialogs& files, DocumentPane& pane)
    : state_(state), ui_(ui), files_(files), pane_(pane) {}

void FileCommands::start(const QString& startFile) {
    if (chooseStartDocument(state_.history, state_.filesDir, startFile, state_.longPaths) !=
            StartDocument::Existing ||
        !openFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        resetDocument(state_.docs);
    }
    copySavedToWorking(state_.docs);
}

bool FileCommands::offerSave(SaveFailure failure) {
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
        if (!runSaveAsDialog(files_, state_.history)) {
            return false;
        }
        if (!saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
            if (failure == SaveFailure::ForgetName) {
                state_.history.clear();
            }
            return false;
        }
        return true;
    }
    return saveFrameFile(state_.docs, state_.history, state_.comPort, ui_);
}

void FileCommands::newDocument() {
    pane_.readPane();
    if (!offerSave(SaveFailure::ForgetName)) {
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
    if (!offerSave(SaveFailure::KeepName)) {
        return;
    }
    if (!runOpenDialog(files_, state_.history)) {
        return;
    }
    if (!QFileInfo::exists(historyPath(state_.history))) {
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
    if (isUntitled(state_.history) && !runSaveAsDialog(files_, state_.history)) {
        return;
    }
    pane_.readPane();
    if (saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        pane_.showTitle();
    }
}

void FileCommands::saveAs() {
    if (!runSaveAsDialog(files_, state_.history)) {
        return;
    }
    pane_.readPane();
    if (saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        pane_.showTitle();
    }
}

bool FileCommands::mayClose() {
    // The same prompt as before New and Open; a failed save keeps the chosen name.
    pane_.readPane();
    return offerSave(SaveFailure::KeepName);
}

void FileCommands::leave() {
    state_.library = LibraryState{};
    // A history file that cannot be written is lost without a word. A path it cannot hold
    // goes to the user's settings; once one it holds is written, the settings forget theirs.
    if (writeHistoryFile(state_.history, state_.filesDir) && state_.longPaths != nullptr) {
        keepLongPath(state_.history, state_.filesDir, *state_.longPaths);
    }
}

}  // namespace tarn
