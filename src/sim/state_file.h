#pragma once

// The module's state between runs, as a JSON file: which slots hold a module, per side the
// basic parameters, the download image and the run state, per slot the operation mode and
// the flash library, and the mode switch.

#include <string>

#include "sim/module_state.h"

namespace tarn::sim {

// Reads `path` into `state`. False with `error` set when the file cannot be read or is not
// a state file; `state` is then unchanged.
bool loadState(const std::string& path, ModuleState& state, std::string& error);

// Writes the state whole or not at all.
bool saveState(const std::string& path, const ModuleState& state, std::string& error);

std::string stateToJson(const ModuleState& state);
bool stateFromJson(const std::string& text, ModuleState& state, std::string& error);

}  // namespace tarn::sim
