#include "cli/deploy_plan.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <set>

#include "document/whole_file.h"
#include "link/transfer_choice.h"

namespace tarn {

namespace {

using Json = nlohmann::ordered_json;

// A plan names at most 56 slots; a file far larger than that is not one.
constexpr std::size_t kMaxPlanSize = 1024 * 1024;

// Gives "PLAN: PLACE: PROBLEM" in `error` and nothing.
std::optional<DeployPlan> refuse(std::string& error, const QString& planPath,
                                 const std::string& place, const std::string& problem) {
    error = QFileInfo(planPath).fileName().toStdString() + ": " +
            (place.empty() ? std::string() : place + ": ") + problem;
    return std::nullopt;
}

// The JSON library's own words, without its "[json.exception.out_of_range.406] " tag.
std::string libraryWords(const nlohmann::json::exception& e) {
    const std::string what = e.what();
    const std::size_t tag = what.rfind("] ", what.find(' '));
    return what.compare(0, 1, "[") == 0 && tag != std::string::npos ? what.substr(tag + 2) : what;
}

std::optional<DeployPlan> checkPlan(const Json& root, const QString& planPath, std::string& error) {
    if (!root.is_object()) {
        return refuse(error, planPath, "", "must be an object with \"slots\"");
    }
    for (const auto& item : root.items()) {
        if (item.key() != "slots") {
            return refuse(error, planPath, item.key(), "unknown key");
        }
    }
    if (!root.contains("slots") || !root.at("slots").is_array()) {
        return refuse(error, planPath, "slots", "must be a list of slots");
    }
    const Json& listed = root.at("slots");
    if (listed.empty()) {
        return refuse(error, planPath, "slots", "lists no slot");
    }
    const QDir base = QFileInfo(planPath).absoluteDir();
    DeployPlan plan;
    std::set<int> seen;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::string place = "slots[" + std::to_string(i) + "]";
        const Json& entry = listed[i];
        if (!entry.is_object()) {
            return refuse(error, planPath, place, "must be an object");
        }
        for (const auto& item : entry.items()) {
            if (item.key() != "slot" && item.key() != "file" && item.key() != "run") {
                return refuse(error, planPath, place + "." + item.key(), "unknown key");
            }
        }
        DeployEntry e;
        if (!entry.contains("slot") || !entry.at("slot").is_number_integer()) {
            return refuse(error, planPath, place + ".slot", "must be a slot number 0..55");
        }
        const auto slot = entry.at("slot").get<std::int64_t>();
        if (slot < 0 || slot >= kModuleSlots) {
            return refuse(error, planPath, place + ".slot",
                          std::to_string(slot) + " is outside 0..55");
        }
        e.slot = static_cast<int>(slot);
        if (!seen.insert(e.slot).second) {
            return refuse(error, planPath, place + ".slot",
                          "slot " + std::to_string(slot) + " is in the plan twice");
        }
        if (!entry.contains("file") || !entry.at("file").is_string() ||
            entry.at("file").get<std::string>().empty()) {
            return refuse(error, planPath, place + ".file", "must name a frame file");
        }
        e.file = entry.at("file").get<std::string>();
        e.path = QDir::cleanPath(base.absoluteFilePath(QString::fromStdString(e.file)));
        const QFileInfo found(e.path);
        if (!found.exists()) {
            return refuse(error, planPath, place + ".file", e.file + " does not exist");
        }
        if (!found.isFile()) {
            return refuse(error, planPath, place + ".file", e.file + " is not a regular file");
        }
        if (entry.contains("run")) {
            if (!entry.at("run").is_boolean()) {
                return refuse(error, planPath, place + ".run", "must be true or false");
            }
            e.run = entry.at("run").get<bool>();
        }
        plan.entries.push_back(std::move(e));
    }
    return plan;
}

}  // namespace

std::optional<DeployPlan> parseDeployPlan(const std::string& text, const QString& planPath,
                                          std::string& error) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return refuse(error, planPath, "", "not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception& e) {
        // A number beyond what a double holds ("slot": 1e400) and the like.
        return refuse(error, planPath, "", "not JSON (" + libraryWords(e) + ")");
    }
    // Every key and type is checked before a value is taken, so nothing is left to throw;
    // should the library throw all the same, the plan is refused, never the program ended.
    try {
        return checkPlan(root, planPath, error);
    } catch (const nlohmann::json::exception& e) {
        return refuse(error, planPath, "", "not a deploy plan (" + libraryWords(e) + ")");
    }
}

std::optional<DeployPlan> readDeployPlan(const QString& planPath, std::string& error) {
    const InputText text = readInputFile(planPath, kMaxPlanSize);
    switch (text.outcome) {
        case InputRead::Read:
            return parseDeployPlan(text.bytes, planPath, error);
        case InputRead::TooLarge:
            return refuse(error, planPath, "", "too large for a deploy plan (" + text.reason + ")");
        case InputRead::NotRegular:
        case InputRead::Failed:
            break;
    }
    return refuse(error, planPath, "", "cannot be read (" + text.reason + ")");
}

}  // namespace tarn
