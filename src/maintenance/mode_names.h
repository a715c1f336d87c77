#pragma once

// The operation modes in the words of the "Online Change Mode" dialog's radio buttons, for
// front ends that print a mode record: `mode read`, `rack`.

#include <cstdint>
#include <string>

namespace tarn {

// "User Defined Mode", "Dedicated Mode", "Library Mode", "Tolvan Mode"; a mode the side has
// no button for reads "unknown mode 7".
std::string rs232ModeName(std::uint8_t mode);
// "User Defined Mode", "Dedicated Mode", "Library Mode"; else "unknown mode N".
std::string rs422ModeName(std::uint8_t mode);
// "Interlock" for 0, "Stand Alone" for any other value (the dialog's reading of the byte).
std::string channelOperationName(std::uint8_t operation);

}  // namespace tarn
