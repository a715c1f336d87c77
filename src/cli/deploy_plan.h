#pragma once

// The plan of `tarn-frame deploy`: which frame file goes into which slot, and whether the
// side is started afterwards. A JSON file:
//
//   {"slots": [{"slot": 0, "file": "line1.frm", "run": true},
//              {"slot": 3, "file": "/srv/frames/line2.frm", "port": "COM2"}]}
//
// An entry's port is COM1..COM4, a device path or a device server's address (tcp://,
// rfc2217://); without one the command's port. Relative files are found beside the plan.
// Every fault is found before anything is sent, and every one is told.

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

struct DeployEntry {
    std::size_t index = 0;  // its place in the plan's list of slots
    int slot = 0;
    std::string port;  // "COM2", a device path or a network address; empty: the command's
    std::string file;  // as the plan names it
    QString path;      // where it is
    bool run = false;
    // What the plan's own check found sound, for the checks that need more than the plan:
    // the slot and the port are known, and no earlier entry names this slot of this port in
    // the same words (`placed`); the file is there, can be read and looks like a frame file
    // (`frameFile`).
    bool placed = false;
    bool frameFile = false;
};

struct DeployPlan {
    std::vector<DeployEntry> entries;  // every entry of the list that is an object, in order
};

// One fault of a plan, "PLAN: PLACE: what is wrong", and the entry it is in (none: the plan as
// a whole).
struct PlanFault {
    std::optional<std::size_t> entry;
    std::string text;
};

// Reads `planPath` and checks it, adding each fault to `faults` (an unknown key, a slot
// outside 0..55 or given twice on a port, a file that does not exist, cannot be read or is
// not a frame file, a port that is none, ...). Gives the entries, faults and all, so that
// every entry can be looked at further; nothing when the plan as a whole cannot be read (no
// file, no JSON, no list of slots). The plan will do only when `faults` stays empty.
std::optional<DeployPlan> readDeployPlan(const QString& planPath, std::vector<PlanFault>& faults);

// Checks the text of a plan read from `planPath` (for relative files).
std::optional<DeployPlan> parseDeployPlan(const std::string& text, const QString& planPath,
                                          std::vector<PlanFault>& faults);

// "PLAN: slots[N].FIELD: PROBLEM", the fault of an entry.
PlanFault entryFault(const QString& planPath, const DeployEntry& entry, const std::string& field,
                     const std::string& problem);

}  // namespace tarn
