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
#include <optional>
#include <string>
#include <vector>

namespace tarn {

struct DeployEntry {
    int slot = 0;
    std::string port;  // "COM2", a device path or a network address; empty: the command's
    std::string file;  // as the plan names it
    QString path;      // where it is
    bool run = false;
};

struct DeployPlan {
    std::vector<DeployEntry> entries;  // in the plan's order
};

// Reads `planPath`; nothing after adding to `errors` each fault as "PLAN: PLACE: what is
// wrong" (an unknown key, a slot outside 0..55 or given twice on a port, a file that does not
// exist or is not a frame file, a port that is none, ...).
std::optional<DeployPlan> readDeployPlan(const QString& planPath, std::vector<std::string>& errors);

// Checks the text of a plan read from `planPath` (for relative files).
std::optional<DeployPlan> parseDeployPlan(const std::string& text, const QString& planPath,
                                          std::vector<std::string>& errors);

}  // namespace tarn
