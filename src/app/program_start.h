#pragma once

// Obtaining the program state (the two documents among it) at start-up.

#include <QString>
#include <functional>
#include <memory>

#include "state/program_state.h"

namespace tarn {

class LongPathMemory;
class Ui;

// What the editor opens at start-up.
enum class StartDocument {
    Untitled,  // a new, untitled document
    Existing,  // the file the history record now names
    New,       // a new document that already carries the history record's name
};

// FILE from the command line when one is given, else the file the history file (in
// `filesDir`) names, with a path too long for the record taken from `longPaths`; fills the
// history record accordingly. A FILE that does not exist gives a new document with that
// name, written at the first Save.
StartDocument chooseStartDocument(HistoryRecord& history, const QString& filesDir,
                                  const QString& commandLineFile,
                                  const LongPathMemory* longPaths = nullptr);

using StateFactory = std::function<std::unique_ptr<ProgramState>()>;

// The program state, or null after telling the user that there is no memory for the
// documents; the program then ends instead of going on without them.
std::unique_ptr<ProgramState> createProgramState(Ui& ui, const StateFactory& make = {});

}  // namespace tarn
