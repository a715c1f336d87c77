/*
 * Turns the JSON text of a plan into a list of entries whose slots, paths and run flags have been
 * checked. readDeployPlan loads the file and passes its text to parseDeployPlan, which stops at
 * the first fault. Both report through refuse, so a caller gets either a whole plan or one line of
 * error, not a partial list.
 */
#include "cli/deploy_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <set>

#include "link/transfer_choice.h"

namespace tarn {

namespace {

using Json = nlohmann::ordered_json;

// Gives "PLAN: PLACE: PROBLEM" in `error` and nothing.
std::optional<DeployPlan> refuse(std::string& error, const QString& planPath,
                                 const std::string& place, const std::string& problem) {
    // Gives, for example, "rack.json: slots[1].slot: -1 is outside 0..55". An empty place is left
    // out along with its colon.
    error = QFileInfo(planPath).fileName().toStdString() + ": " +
            (place.empty() ? std::string() : place + ": ") + problem;
    return std::nullopt;
}

}  // namespace

std::optional<DeployPlan> parseDeployPlan(const std::string& text, const QString& planPath,
                                          std::string& error) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return refuse(error, planPath, "", "not JSON (at byte " + std::to_string(e.byte) + ")");
    }
    if (!root.is_object()) {
        return refuse(error, planPath, "", "must be an object with \"slots\"");
    }
    // Unknown keys are refused before missing ones are looked for, so a misspelt "slotz" is named
    // itself instead of being reported as a missing "slots".
    for (const auto& item : root.items()) {
        if (item.key() != "slots") {
            return refuse(error, planPath, item.key(), "unknown key");
        }
    }
    if (!root.contains("slots") || !root["slots"].is_array()) {
        return refuse(error, planPath, "slots", "must be a list of slots");
    }
    const Json& listed = root["slots"];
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
        if (!entry.contains("slot") || !entry["slot"].is_number_integer()) {
            return refuse(error, planPath, place + ".slot", "must be a slot number 0..55");
        }
        // Read as 64 bits and narrowed only after the range check; 4294967296 cut to 32 bits would
        // otherwise pass as slot 0.
        const auto slot = entry["slot"].get<std::int64_t>();
        if (slot < 0 || slot >= kModuleSlots) {
            return refuse(error, planPath, place + ".slot",
                          std::to_string(slot) + " is outside 0..55");
        }
        e.slot = static_cast<int>(slot);
        // insert gives false in `second` when the slot is already in the set, which catches
        // duplicates anywhere in the plan.
        if (!seen.insert(e.slot).second) {
            return refuse(error, planPath, place + ".slot",
                          "slot " + std::to_string(slot) + " is in the plan twice");
        }
        if (!entry.contains("file") || !entry["file"].is_string() ||
            entry["file"].get<std::string>().empty()) {
            return refuse(error, planPath, place + ".file", "must name a frame file");
        }
        e.file = entry["file"].get<std::string>();
        // An absolute name is kept and a relative one is taken from the plan's directory, not the
        // current one: "../frames/a.frm" in a plan under /srv/plans becomes /srv/frames/a.frm.
        e.path = QDir::cleanPath(base.absoluteFilePath(QString::fromStdString(e.file)));
        if (!QFileInfo(e.path).isFile()) {
            return refuse(error, planPath, place + ".file", e.file + " does not exist");
        }
        // Optional; without it the entry keeps `run` false and the side is left stopped.
        if (entry.contains("run")) {
            if (!entry["run"].is_boolean()) {
                return refuse(error, planPath, place + ".run", "must be true or false");
            }
            e.run = entry["run"].get<bool>();
        }
        plan.entries.push_back(std::move(e));
    }
    return plan;
}

std::optional<DeployPlan> readDeployPlan(const QString& planPath, std::string& error) {
    QFile file(planPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(error, planPath, "",
                      "cannot be read (" + file.errorString().toStdString() + ")");
    }
    const QByteArray text = file.readAll();
    return parseDeployPlan(text.toStdString(), planPath, error);
}

}  // namespace tarn
