#pragma once

// What the simulated module keeps: per slot whether a module sits there, per side its basic
// parameters, download image and run state, per slot its operation mode and flash library.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tarn::sim {

inline constexpr int kSlots = 56;
inline constexpr int kSides = 2;  // 0 RS-232C, 1 RS-422
inline constexpr std::size_t kBasicSize = 30;
inline constexpr std::size_t kMaxImage = 24100;    // the tool's receive buffer
inline constexpr std::size_t kMaxLibrary = 32767;  // signed 16-bit count of the send loop
inline constexpr std::size_t kReceiveAreaLimit = 8192;

struct SideState {
    std::array<std::uint8_t, kBasicSize> basic{};
    std::vector<std::uint8_t> image{2, 0, 0, 0};  // an empty download image
    bool running = false;
    // Bytes the side has received from its own line, read through area "55"/"66".
    std::deque<std::uint8_t> received;
    std::uint32_t trafficCount = 0;
};

struct OperationMode {
    std::uint8_t location = 0;
    std::uint8_t mode232 = 0;
    std::uint8_t mode422 = 0;
    std::uint8_t channelOperation = 1;  // 1 stand alone, 0 interlock
};

struct FlashLibrary {
    bool written = false;
    std::uint8_t type = 0;
    std::vector<std::uint8_t> image;
};

struct SlotState {
    bool present = true;
    std::array<SideState, kSides> sides;
    OperationMode mode;
    FlashLibrary library;
};

struct ModuleState {
    std::array<SlotState, kSlots> slot;  // by slot number
    std::uint8_t modeSwitch = 9;         // 9 online, 0..7 the offline positions
    std::string osDescription = "Tarn OS 2.10 simulated";
    int cpu = -1;  // last CPU selection: 0 A, 1 B, -1 none
    bool connected = false;
};

// The library header returned as system information: signature, type, length and the
// description at offset 22, cut to one 60-byte data response.
std::vector<std::uint8_t> libraryInfoReply(const FlashLibrary& lib);
std::vector<std::uint8_t> osInfoReply(const std::string& description);

// Parses "0-3,7,9" into the present flags; false on a malformed list.
bool parseSlotList(const std::string& text, ModuleState& state);

}  // namespace tarn::sim
