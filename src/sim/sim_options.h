#pragma once

// Command line of tarn-sim.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "sim/fault_plan.h"
#include "sim/module_state.h"

namespace tarn::sim {

struct SimOptions {
    std::string link;    // symbolic link kept to the pseudo-terminal
    std::string device;  // serve this serial device instead of a pseudo-terminal
    std::string stateFile;
    unsigned paceBaud = 0;
    bool verbose = false;
    bool stats = false;  // count the characters both ways, report them at the end
    bool upperEcho = false;
    std::string slotList;  // "" = every slot
    int modeSwitch = -1;   // -1 = as loaded (default 9)
    std::string osDescription;
    std::uint32_t trafficMs = 0;
    std::uint32_t streamMs = 0;
    std::uint64_t floodBytes = 0;
    std::vector<std::string> faultTexts;
    std::string sampleLibrary;  // write a sample library file here and exit
    FaultPlan faults;
};

// Parses the arguments (without the program name). Gives -1 to go on, else the exit status
// (help or version printed to `out`, a usage error to `err`).
int parseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::ostream& out,
                    std::ostream& err);

// Applies the options that set module state (after a state file was loaded).
bool applyStateOptions(const SimOptions& options, ModuleState& state, std::string& error);

}  // namespace tarn::sim
