#pragma once

// Frames the simulated module "receives" from the devices on its own lines, to give the
// receive monitor something to show, and the raw stream shown by the send monitor.

#include <cstdint>
#include <string>

namespace tarn::sim {

// One generated frame: STX, a station letter, slot, side, a running count, a sum, ETX, CR.
std::string trafficFrame(int slot, int side, std::uint32_t count);

}  // namespace tarn::sim
