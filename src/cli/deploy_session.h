#pragma once

// One port's part of a deploy, run on a thread of its own: connect, then for each of its
// slots in plan order stop the side, write all, verify and start it when the plan asks, then
// disconnect. Each session has its own port, clock and Ui; what they share (the lines on the
// terminal, the report) locks itself.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/deploy_plan.h"
#include "cli/deploy_report.h"
#include "cli/online_session.h"
#include "document/frame_document.h"

namespace tarn {

class DeployBoard;
struct CliRun;

// One slot of the plan, its document and how it went.
struct DeploySlot {
    const DeployEntry* entry = nullptr;
    Documents docs;
    std::uint16_t imageLength = 0;  // of the laid-out document: the frame data a write sends
    // Written and verified by an earlier deploy (--resume): only started, when the plan asks
    // and it was not running.
    bool resumed = false;
    ReportedSlot report;  // the port, the slot, the file and how it went
};

// A port and the slots the plan has on it.
struct DeployPort {
    std::string label;  // as the summary names it
    LinkOptions link;   // what the session connects with
    int comPort = 0;    // the COM port it opens (its device from `link` when one is given)
    std::string named;  // the device or address the plan names for it; empty: a COM port
    QString imageDir;   // where its frame.dwn is written
    std::vector<DeploySlot*> onPort;
};

// What every session is given.
struct DeployContext {
    const CliRun& run;  // the assignments, the devices present and the clock; never its streams
    DeployBoard& board;
    bool keepGoing = false;
    // A stop signal (StopSignals::caught(), held by the deploy) cancels a transfer under way,
    // and no further slot begins.
    // The slot's result is now `result` (called from the session's thread): the only way a
    // session changes a slot's result while the others run, so that the report, which reads
    // every slot's, sees each whole.
    std::function<void(DeploySlot&, const SlotResult&)> publish;
};

// Runs the port's session; gives false when it was cancelled.
bool runDeploySession(DeployPort& port, int boardLine, const DeployContext& context);

// The bytes a slot's deploy carries over the line: basic parameters and frame data, written
// and read back.
std::uint64_t deployBytes(const DeploySlot& slot);

}  // namespace tarn
