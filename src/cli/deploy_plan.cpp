#include "cli/deploy_plan.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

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

// Adds a fault to `errors` and gives nothing, for a fault after which nothing more can be
// checked.
std::optional<DeployPlan> refuse(std::vector<std::string>& errors, const QString& planPath,
                                 const std::string& place, const std::string& problem) {
    errors.push_back(placed(planPath, place, problem));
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

std::optional<DeployPlan> checkPlan(const Json& root, const QString& planPath,
                                    std::vector<std::string>& errors) {
    if (!root.is_object()) {
        return refuse(errors, planPath, "", "must be an object with \"slots\"");
    }
    auto fault = [&](const std::string& place, const std::string& problem) {
        errors.push_back(placed(planPath, place, problem));
    };
    for (const auto& item : root.items()) {
        if (item.key() != "slots") {
            fault(item.key(), "unknown key");
        }
    }
    if (!root.contains("slots") || !root.at("slots").is_array()) {
        return refuse(errors, planPath, "slots", "must be a list of slots");
    }
    const Json& listed = root.at("slots");
    if (listed.empty()) {
        return refuse(errors, planPath, "slots", "lists no slot");
    }
    const QDir base = QFileInfo(planPath).absoluteDir();
    DeployPlan plan;
    std::set<std::pair<std::string, int>> seen;  // port as named, slot
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::string place = "slots[" + std::to_string(i) + "]";
        const Json& entry = listed[i];
        if (!entry.is_object()) {
            fault(place, "must be an object");
            continue;
        }
        const std::size_t faultsBefore = errors.size();
        for (const auto& item : entry.items()) {
            if (item.key() != "slot" && item.key() != "file" && item.key() != "run" &&
                item.key() != "port") {
                fault(place + "." + item.key(), "unknown key");
            }
        }
        DeployEntry e;
        bool slotKnown = false;
        if (!entry.contains("slot") || !entry.at("slot").is_number_integer()) {
            fault(place + ".slot", "must be a slot number 0..55");
        } else if (const auto slot = entry.at("slot").get<std::int64_t>();
                   slot < 0 || slot >= kModuleSlots) {
            fault(place + ".slot", std::to_string(slot) + " is outside 0..55");
        } else {
            e.slot = static_cast<int>(slot);
            slotKnown = true;
        }
        if (entry.contains("port")) {
            std::string problem;
            if (!entry.at("port").is_string()) {
                problem =
                    "must be COM1..COM4, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT";
            } else {
                e.port = entryPort(entry.at("port").get<std::string>(), problem);
            }
            if (!problem.empty()) {
                fault(place + ".port", problem);
            }
        }
        if (slotKnown && !seen.insert({e.port, e.slot}).second) {
            fault(place + ".slot", "slot " + std::to_string(e.slot) +
                                       (e.port.empty() ? "" : " of " + e.port) +
                                       " is in the plan twice");
        }
        if (!entry.contains("file") || !entry.at("file").is_string() ||
            entry.at("file").get<std::string>().empty()) {
            fault(place + ".file", "must name a frame file");
        } else {
            e.file = entry.at("file").get<std::string>();
            e.path = QDir::cleanPath(base.absoluteFilePath(QString::fromStdString(e.file)));
            const QFileInfo found(e.path);
            if (!found.exists()) {
                fault(place + ".file", e.file + " does not exist");
            } else if (!found.isFile()) {
                fault(place + ".file", e.file + " is not a regular file");
            } else if (const std::optional<std::string> odd = examineFrameFile(e.path)) {
                // A deploy writes as write does: nothing that is not a frame file goes to a
                // module.
                fault(place + ".file", e.file + " is not a frame file: " + *odd);
            }
        }
        if (entry.contains("run")) {
            if (!entry.at("run").is_boolean()) {
                fault(place + ".run", "must be true or false");
            } else {
                e.run = entry.at("run").get<bool>();
            }
        }
        if (errors.size() == faultsBefore) {
            plan.entries.push_back(std::move(e));
        }
    }
    if (!errors.empty()) {
        return std::nullopt;
    }
    return plan;
}

}  // namespace

std::optional<DeployPlan> parseDeployPlan(const std::string& text, const QString& planPath,
                                          std::vector<std::string>& errors) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return refuse(errors, planPath, "", "not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception& e) {
        // A number beyond what a double holds ("slot": 1e400) and the like.
        return refuse(errors, planPath, "", "not JSON (" + libraryWords(e) + ")");
    }
    // Every key and type is checked before a value is taken, so nothing is left to throw;
    // should the library throw all the same, the plan is refused, never the program ended.
    try {
        return checkPlan(root, planPath, errors);
    } catch (const nlohmann::json::exception& e) {
        errors.clear();
        return refuse(errors, planPath, "", "not a deploy plan (" + libraryWords(e) + ")");
    }
}

std::optional<DeployPlan> readDeployPlan(const QString& planPath,
                                         std::vector<std::string>& errors) {
    const InputText text = readInputFile(planPath, kMaxPlanSize);
    switch (text.outcome) {
        case InputRead::Read:
            return parseDeployPlan(text.bytes, planPath, errors);
        case InputRead::TooLarge:
            return refuse(errors, planPath, "",
                          "too large for a deploy plan (" + text.reason + ")");
        case InputRead::NotRegular:
        case InputRead::Failed:
            break;
    }
    return refuse(errors, planPath, "", "cannot be read (" + text.reason + ")");
}

}  // namespace tarn
