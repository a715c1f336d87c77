#pragma once

// What tarn-sim generates for the monitors, to compare captures with.

#include <string>

#include "sim/sim_server.h"
#include "sim/traffic.h"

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

}  // namespace tarn::e2e
