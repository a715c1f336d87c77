#include "cli/deploy_plan.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "document/frame_document.h"
#include "document/whole_file.h"
#include "editing/frame_file_check.h"
#include "link/transfer_choice.h"
#include "serial/com_port.h"
#include "serial/port_address.h"

namespace tarn {

namespace {

using Json = nlohmann::ordered_json;

// A plan names at most 56 slots; a file far larger than that is not one.
constexpr std::size_t kMaxPlanSize = 1024 * 1024;

// "PLAN: PLACE: PROBLEM", as every fault of a plan is told.
std::string placed(const QString& planPath, const std::string& place, const std::string& problem) {
    return QFileInfo(planPath).fileName().toStdString() + ": " +
           (place.empty() ? std::string() : place + ": ") + problem;
}

std::string entryPlace(std::size_t index) {
    return "slots[" + std::to_string(index) + "]";
}

// Adds a fault of the plan as a whole to `faults` and gives nothing, for a fault after which
// nothing more can be checked.
std::optional<DeployPlan> refuse(std::vector<PlanFault>& faults, const QString& planPath,
                                 const std::string& place, const std::string& problem) {
    faults.push_back({std::nullopt, placed(planPath, place, problem)});
    return std::nullopt;
}

// The port an entry names, in the spelling its users know ("COM2" for "com2"); a fault in
// `problem` otherwise.
std::string entryPort(const std::string& given, std::string& problem) {
    std::string upper = given;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (const int com = comPortIndex(upper); com >= 0) {
        return std::string(comPortName(com));
    }
    if (isNetworkName(given)) {
        problem = parsePortAddress(given).problem;
        return given;
    }
    if (given.empty() || given.front() != '/') {
        problem =
            "must be COM1..COM4, a device path (/dev/...), tcp://HOST:PORT or "
            "rfc2217://HOST:PORT";
    }
    return given;
}

// The JSON library's own words, without its "[json.exception.out_of_range.406] " tag.
std::string libraryWords(const nlohmann::json::exception& e) {
    const std::string what = e.what();
    const std::size_t tag = what.rfind("] ", what.find(' '));
    return what.compare(0, 1, "[") == 0 && tag != std::string::npos ? what.substr(tag + 2) : what;
}

// Why the frame file at `path` will not do for a deploy; nothing when it will.
std::optional<std::string> frameFileProblem(const std::string& file, const QString& path) {
    const QFileInfo found(path);
    if (!found.exists()) {
        return file + " does not exist";
    }
    if (!found.isFile()) {
        return file + " is not a regular file";
    }
    // Read as a write would read it, so that a file this user may not read is told with the
    // plan's other faults.
    if (const InputText read = readInputFile(path, kDocumentSize);
        read.outcome == InputRead::Failed || read.outcome == InputRead::NotRegular) {
        return file + " cannot be read (" + read.reason + ")";
    }
    if (const std::optional<std::string> odd = examineFrameFile(path)) {
        // A deploy writes as write does: nothing that is not a frame file goes to a module.
        return file + " is not a frame file: " + *odd;
    }
    return std::nullopt;
}

std::optional<DeployPlan> checkPlan(const Json& root, const QString& planPath,
                                    std::vector<PlanFault>& faults) {
    if (!root.is_object()) {
        return refuse(faults, planPath, "", "must be an object with \"slots\"");
    }
    for (const auto& item : root.items()) {
        if (item.key() != "slots") {
            faults.push_back({std::nullopt, placed(planPath, item.key(), "unknown key")});
        }
    }
    if (!root.contains("slots") || !root.at("slots").is_array()) {
        return refuse(faults, planPath, "slots", "must be a list of slots");
    }
    const Json& listed = root.at("slots");
    if (listed.empty()) {
        return refuse(faults, planPath, "slots", "lists no slot");
    }
    const QDir base = QFileInfo(planPath).absoluteDir();
    DeployPlan plan;
    std::set<std::pair<std::string, int>> seen;  // port as named, slot
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::string place = entryPlace(i);
        auto fault = [&](const std::string& field, const std::string& problem) {
            faults.push_back({i, placed(planPath, place + field, problem)});
        };
        const Json& entry = listed[i];
        if (!entry.is_object()) {
            fault("", "must be an object");
            continue;
        }
        for (const auto& item : entry.items()) {
            if (item.key() != "slot" && item.key() != "file" && item.key() != "run" &&
                item.key() != "port") {
                fault("." + item.key(), "unknown key");
            }
        }
        DeployEntry e;
        e.index = i;
        bool slotKnown = false;
        if (!entry.contains("slot") || !entry.at("slot").is_number_integer()) {
            fault(".slot", "must be a slot number 0..55");
        } else if (const auto slot = entry.at("slot").get<std::int64_t>();
                   slot < 0 || slot >= kModuleSlots) {
            fault(".slot", std::to_string(slot) + " is outside 0..55");
        } else {
            e.slot = static_cast<int>(slot);
            slotKnown = true;
        }
        bool portKnown = true;
        if (entry.contains("port")) {
            std::string problem;
            if (!entry.at("port").is_string()) {
                problem =
                    "must be COM1..COM4, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT";
            } else {
                e.port = entryPort(entry.at("port").get<std::string>(), problem);
            }
            if (!problem.empty()) {
                fault(".port", problem);
                portKnown = false;
            }
        }
        if (slotKnown && !seen.insert({e.port, e.slot}).second) {
            fault(".slot", "slot " + std::to_string(e.slot) +
                               (e.port.empty() ? "" : " of " + e.port) + " is in the plan twice");
        } else {
            e.placed = slotKnown && portKnown;
        }
        if (!entry.contains("file") || !entry.at("file").is_string() ||
            entry.at("file").get<std::string>().empty()) {
            fault(".file", "must name a frame file");
        } else {
            e.file = entry.at("file").get<std::string>();
            e.path = QDir::cleanPath(base.absoluteFilePath(QString::fromStdString(e.file)));
            if (const std::optional<std::string> problem = frameFileProblem(e.file, e.path)) {
                fault(".file", *problem);
            } else {
                e.frameFile = true;
            }
        }
        if (entry.contains("run")) {
            if (!entry.at("run").is_boolean()) {
                fault(".run", "must be true or false");
            } else {
                e.run = entry.at("run").get<bool>();
            }
        }
        plan.entries.push_back(std::move(e));
    }
    return plan;
}

}  // namespace

std::optional<DeployPlan> parseDeployPlan(const std::string& text, const QString& planPath,
                                          std::vector<PlanFault>& faults) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return refuse(faults, planPath, "", "not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception& e) {
        // A number beyond what a double holds ("slot": 1e400) and the like.
        return refuse(faults, planPath, "", "not JSON (" + libraryWords(e) + ")");
    }
    // Every key and type is checked before a value is taken, so nothing is left to throw;
    // should the library throw all the same, the plan is refused, never the program ended.
    try {
        return checkPlan(root, planPath, faults);
    } catch (const nlohmann::json::exception& e) {
        faults.clear();
        return refuse(faults, planPath, "", "not a deploy plan (" + libraryWords(e) + ")");
    }
}

std::optional<DeployPlan> readDeployPlan(const QString& planPath, std::vector<PlanFault>& faults) {
    const InputText text = readInputFile(planPath, kMaxPlanSize);
    switch (text.outcome) {
        case InputRead::Read:
            return parseDeployPlan(text.bytes, planPath, faults);
        case InputRead::TooLarge:
            return refuse(faults, planPath, "",
                          "too large for a deploy plan (" + text.reason + ")");
        case InputRead::NotRegular:
        case InputRead::Failed:
            break;
    }
    return refuse(faults, planPath, "", "cannot be read (" + text.reason + ")");
}

PlanFault entryFault(const QString& planPath, const DeployEntry& entry, const std::string& field,
                     const std::string& problem) {
    return {entry.index, placed(planPath, entryPlace(entry.index) + "." + field, problem)};
}

}  // namespace tarn
