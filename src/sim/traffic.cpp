/*
 * Builds a numbered test frame whose fixed-width fields keep its length constant for two-digit
 * slots, with the count wrapping to 0 after 99999.
 */
#include "sim/traffic.h"

#include <cstdio>

#include "sim/sim_hex.h"

namespace tarn::sim {

std::string trafficFrame(int slot, int side, std::uint32_t count) {
    char body[32];
    std::snprintf(body, sizeof body, "D%02d%c%05u", slot, side == 0 ? 'A' : 'B',
                  static_cast<unsigned>(count % 100000));
    std::string frame(1, kStx);
    frame += body;
    appendHex(frame, charSum(body));
    frame += kEtx;
    frame += '\r';
    return frame;
}

}  // namespace tarn::sim
