#pragma once

// What tarn-sim generates for the monitors, to compare captures with.

#include <QString>
#include <string>

#include "document/frame_file.h"
#include "seams/silent_ui.h"
#include "sim/sim_server.h"
#include "sim/traffic.h"
#include "support/frame_specs.h"

namespace tarn::e2e {

// True when `capture` is an unbroken piece of the generated frames of slot `slot`, side
// `side`, counted from `firstFrame` on, starting at a frame's first byte; `firstFrame` is read
// from the capture's first frame. Gives the number of whole frames in `frames`.
inline bool isGeneratedRun(const std::string& capture, int slot, int side, int& frames,
                           std::string& why) {
    const std::size_t size = sim::trafficFrame(slot, side, 0).size();
    frames = 0;
    if (capture.size() < size) {
        why = "shorter than one frame";
        return false;
    }
    // The count is the five digits after "Dss?" in the first frame.
    const std::uint32_t first = static_cast<std::uint32_t>(std::stoul(capture.substr(5, 5)));
    for (std::size_t at = 0; at < capture.size(); at += size) {
        const std::string want =
            sim::trafficFrame(slot, side, first + static_cast<std::uint32_t>(at / size));
        const std::string got = capture.substr(at, size);
        if (want.compare(0, got.size(), got) != 0) {
            why =
                "differs in frame " + std::to_string(at / size) + " at byte " + std::to_string(at);
            return false;
        }
        if (got.size() == size) {
            ++frames;
        }
    }
    return true;
}

// A new document whose record 1 is the frame tarn-sim streams: STX "D", the slot in two
// digits (RD1), the side letter (RD2), a count of five digits (RD3), their sum as two hex
// digits, ETX CR. Saved at `path`; false when it could not be.
inline bool saveTrafficFrameFile(const QString& path, Documents& docs) {
    resetDocument(docs);
    copySavedToWorking(docs);
    test::putFrame(docs.working, 1,
                   {"TRAFFIC",
                    2,
                    "[STX][D]",
                    {{SegmentKind::ArrayConvert, "RD1", 1},
                     {SegmentKind::ArrayNone, "RD2", 1},
                     {SegmentKind::ArrayNone, "RD3", 5}},
                    "[BCC][ETX][CR]"});
    SilentUi ui;
    return saveFrameFileAt(path, docs, 0, ui);
}

}  // namespace tarn::e2e
