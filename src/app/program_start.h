#pragma once

// Obtaining the program state (the two documents among it) at start-up.

#include <functional>
#include <memory>

#include "state/program_state.h"

namespace tarn {

class Ui;

using StateFactory = std::function<std::unique_ptr<ProgramState>()>;

// The program state, or null after telling the user that there is no memory for the
// documents; the program then ends instead of going on without them.
std::unique_ptr<ProgramState> createProgramState(Ui& ui, const StateFactory& make = {});

}  // namespace tarn
