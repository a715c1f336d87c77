#pragma once

// The system information reply: the description the module holds for its library or OS.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

inline constexpr std::size_t kSystemInfoReplySize = 100;
inline constexpr std::size_t kSystemInfoTextOffset = 22;

using SystemInfoReply = std::array<std::uint8_t, kSystemInfoReplySize>;

// Ends the reply at its last received byte (index length - 1, at most 99) and gives the text
// from byte 22 up to the first 0. A length of 0 gives an empty text and changes nothing.
std::string systemDescription(SystemInfoReply& reply, std::size_t length);

}  // namespace tarn
