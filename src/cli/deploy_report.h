#pragma once

// How each slot of a deploy went, as the summary table, `deploy --json` and the report file
// (`--report FILE.json`) give it, and reading a report back for `--resume`.
//
// The report is one JSON document, rewritten whole after each slot:
//
//   {"plan": "rack.json", "finished": false,
//    "slots": [{"port": "COM1", "slot": 2, "file": "line1.frm", "side": 232, "run": true,
//               "sha256": "...", "outcome": "ok-running", "result": "ok, running",
//               "written": true, "verified": true, "running": true, "seconds": 40.2,
//               "resumed": false}]}

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

enum class SlotOutcome {
    Pending,       // not reached (yet)
    Skipped,       // an earlier slot of its port failed and --keep-going was not given
    NotConnected,  // its port did not open or the module did not answer the connect
    NotConfirmed,
    StopFailed,
    WriteFailed,
    VerifyDiffers,
    VerifyFailed,
    RunFailed,
    Cancelled,
    OkRunning,
    OkStopped,
};

struct SlotResult {
    SlotOutcome outcome = SlotOutcome::Pending;
    bool written = false;   // every part of the write was acknowledged
    bool verified = false;  // the module holds what the file describes
    bool running = false;   // the side was started
    bool resumed = false;   // written and verified by an earlier deploy, per its report
    double seconds = -1;    // how long the slot took; below 0 when it did not start

    bool ok() const {
        return outcome == SlotOutcome::OkRunning || outcome == SlotOutcome::OkStopped;
    }
};

// "ok, running", "stop failed", "not reached", ...; a resumed slot "done before".
std::string slotResultWords(const SlotResult& r);
// "ok-running", "stop-failed", "pending", ... for scripts.
std::string_view slotOutcomeKey(SlotOutcome outcome);

// One slot of the plan and how it went.
struct ReportedSlot {
    std::string port;  // as the summary names it: "COM1", a device path, a network address
    int slot = 0;
    std::string file;  // as the plan names it
    int side = 232;
    bool run = false;
    std::string sha256;  // of the frame file's bytes
    SlotResult result;
};

// The report as one JSON document (two-space indented, ending in a newline).
std::string deployReportJson(const std::string& plan, const std::vector<ReportedSlot>& planned,
                             bool finished);

// The slots a report (written by --report) says were written and verified. Nothing, after
// setting `error` to "REPORT: what is wrong", when the file cannot be read or is no report.
std::optional<std::vector<ReportedSlot>> readDoneSlots(const QString& path, std::string& error);

// Whether `done` covers `slot`: the same port, slot number and file, with the same bytes.
bool sameSlot(const ReportedSlot& done, const ReportedSlot& slot);

}  // namespace tarn
