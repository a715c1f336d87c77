/*
 * Turns the results of a deploy into words, script keys and a JSON document, and reads such a
 * document back to find the slots already done. One table gives both names of an outcome. The
 * reader goes by the written and verified flags and not by the outcome, and sameSlot then tells
 * whether a slot read back matches one of the present plan.
 */
#include "cli/deploy_report.h"

#include <QFileInfo>
#include <cmath>
#include <nlohmann/json.hpp>

#include "document/whole_file.h"

namespace tarn {

namespace {

using Json = nlohmann::ordered_json;

// A report lists at most 56 slots of each port; a file far larger is not one.
constexpr std::size_t kMaxReportSize = 4 * 1024 * 1024;

struct OutcomeNames {
    SlotOutcome outcome;
    const char* key;
    const char* words;
};

// Each outcome needs a row here: namesOf falls back to the first one, so an outcome without a row
// would be told as "not reached".
constexpr OutcomeNames kOutcomes[] = {
    {SlotOutcome::Pending, "pending", "not reached"},
    {SlotOutcome::Skipped, "skipped", "skipped"},
    {SlotOutcome::NotConnected, "not-connected", "not connected"},
    {SlotOutcome::NotConfirmed, "not-confirmed", "not confirmed"},
    {SlotOutcome::StopFailed, "stop-failed", "stop failed"},
    {SlotOutcome::WriteFailed, "write-failed", "write failed"},
    {SlotOutcome::VerifyDiffers, "verify-differs", "verify: differs"},
    {SlotOutcome::VerifyFailed, "verify-failed", "verify failed"},
    {SlotOutcome::RunFailed, "run-failed", "run failed"},
    {SlotOutcome::Cancelled, "cancelled", "cancelled"},
    {SlotOutcome::OkRunning, "ok-running", "ok, running"},
    {SlotOutcome::OkStopped, "ok-stopped", "ok, stopped"},
};

const OutcomeNames& namesOf(SlotOutcome outcome) {
    for (const OutcomeNames& n : kOutcomes) {
        if (n.outcome == outcome) {
            return n;
        }
    }
    return kOutcomes[0];
}

}  // namespace

// A resumed slot is told as done before whatever its outcome; only OkRunning adds that it runs.
std::string slotResultWords(const SlotResult& r) {
    if (r.resumed) {
        return r.outcome == SlotOutcome::OkRunning ? "done before, running" : "done before";
    }
    return namesOf(r.outcome).words;
}

std::string_view slotOutcomeKey(SlotOutcome outcome) {
    return namesOf(outcome).key;
}

std::string deployReportJson(const std::string& plan, const std::vector<ReportedSlot>& planned,
                             bool finished) {
    Json root;
    root["plan"] = plan;
    root["finished"] = finished;
    Json list = Json::array();
    for (const ReportedSlot& s : planned) {
        Json j;
        j["port"] = s.port;
        j["slot"] = s.slot;
        j["file"] = s.file;
        j["side"] = s.side;
        j["run"] = s.run;
        j["sha256"] = s.sha256;
        j["outcome"] = std::string(slotOutcomeKey(s.result.outcome));
        j["result"] = slotResultWords(s.result);
        j["written"] = s.result.written;
        j["verified"] = s.result.verified;
        j["running"] = s.result.running;
        // Kept to a tenth of a second: 40.23 becomes 402.3, rounds to 402 and is written as 40.2.
        // A slot that did not start has a negative time and gets null.
        j["seconds"] =
            s.result.seconds < 0 ? Json(nullptr) : Json(std::round(s.result.seconds * 10) / 10);
        j["resumed"] = s.result.resumed;
        list.push_back(std::move(j));
    }
    root["slots"] = std::move(list);
    // Names from plans and files are bytes, not always UTF-8: replaced, never thrown on.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// One malformed slot refuses the whole report, while a well-formed slot that was not both written
// and verified is just passed over.
std::optional<std::vector<ReportedSlot>> readDoneSlots(const QString& path, std::string& error) {
    const std::string name = QFileInfo(path).fileName().toStdString();
    const InputText text = readInputFile(path, kMaxReportSize);
    if (text.outcome != InputRead::Read) {
        error = name + ": cannot be read (" + text.reason + ")";
        return std::nullopt;
    }
    Json root;
    try {
        root = Json::parse(text.bytes);
    } catch (const nlohmann::json::exception&) {
        error = name + ": not a deploy report (not JSON)";
        return std::nullopt;
    }
    if (!root.is_object() || !root.contains("slots") || !root.at("slots").is_array()) {
        error = name + ": not a deploy report (no \"slots\" list)";
        return std::nullopt;
    }
    std::vector<ReportedSlot> done;
    for (const Json& j : root.at("slots")) {
        // The checks run left to right, so a key is looked up only in an object that has it, and
        // at() does not throw here.
        auto has = [&](const char* key, bool (Json::*type)() const noexcept) {
            return j.is_object() && j.contains(key) && (j.at(key).*type)();
        };
        if (!has("port", &Json::is_string) || !has("slot", &Json::is_number_integer) ||
            !has("file", &Json::is_string) || !has("sha256", &Json::is_string) ||
            !has("written", &Json::is_boolean) || !has("verified", &Json::is_boolean)) {
            error = name +
                    ": not a deploy report (a slot without port, slot, file, sha256, "
                    "written or verified)";
            return std::nullopt;
        }
        // Running is not asked for: a slot with both flags true is kept even when its side was not
        // started.
        if (!j.at("written").get<bool>() || !j.at("verified").get<bool>()) {
            continue;
        }
        // Outcome, side and run are not read back and keep their defaults (Pending, 232, false).
        ReportedSlot s;
        s.port = j.at("port").get<std::string>();
        s.slot = static_cast<int>(j.at("slot").get<std::int64_t>());
        s.file = j.at("file").get<std::string>();
        s.sha256 = j.at("sha256").get<std::string>();
        s.result.written = true;
        s.result.verified = true;
        // Optional, unlike the fields above: absent or not a boolean reads as not running.
        s.result.running =
            j.contains("running") && j.at("running").is_boolean() && j.at("running").get<bool>();
        done.push_back(std::move(s));
    }
    return done;
}

// An empty hash matches nothing, not even another empty one, so a slot whose bytes are unknown is
// not taken as done. Port and file are compared as text, exactly as spelled. Run and side play no
// part, so a slot still matches after its "run" was changed in the plan.
bool sameSlot(const ReportedSlot& done, const ReportedSlot& slot) {
    return done.port == slot.port && done.slot == slot.slot && done.file == slot.file &&
           !done.sha256.empty() && done.sha256 == slot.sha256;
}

}  // namespace tarn
