/*
 * Allocates the program state and decides what the editor opens first. chooseStartDocument leaves
 * its decision in the history record, filled from the command-line name or else the saved history,
 * and its return value classes that outcome for the caller.
 */
#include "app/program_start.h"

#include <QFileInfo>
#include <new>

#include "app/file_dialogs.h"
#include "document/frame_file.h"
#include "document/history_file.h"
#include "document/long_path_memory.h"
#include "seams/user_seam.h"

namespace tarn {

std::unique_ptr<ProgramState> createProgramState(Ui& ui, const StateFactory& make) {
    try {
        // An empty std::function tests false, so the default argument builds a plain ProgramState.
        return make ? make() : std::make_unique<ProgramState>();
    } catch (const std::bad_alloc&) {
        ui.showMessage("Not enough memory for the frame documents.", "Tarn Frame Editor",
                       Icon::Warning);
        return nullptr;
    }
}

StartDocument chooseStartDocument(HistoryRecord& history, const QString& filesDir,
                                  const QString& commandLineFile, const LongPathMemory* longPaths) {
    if (commandLineFile.isEmpty()) {
        if (!readHistoryFile(history, filesDir)) {
            history.clear();
        } else if (longPaths != nullptr) {
            recallLongPath(history, filesDir, *longPaths);
        }
        return isUntitled(history) ? StartDocument::Untitled : StartDocument::Existing;
    }
    history.clear();
    const QFileInfo file(commandLineFile);
    // The name is made absolute first, so it does not depend on a later working directory.
    storeChoice(file.absoluteFilePath(), history);
    return file.exists() ? StartDocument::Existing : StartDocument::New;
}

}  // namespace tarn
