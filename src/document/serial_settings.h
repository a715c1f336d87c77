#pragma once

// The one codec of the `serialSettings` word: the positions in the four lists of the pane
// (baud rate, data bits, parity, stop bits) in, the word out, and back.
//
// Bits 0-3 hold the baud item, bit 4 the data bits item, bits 5-6 the parity (00 "None",
// 01 "Odd", 11 "Even"; 10 reads as "None"), bit 7 the stop bits item. 0xFFFF: not set.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarn {

// List positions; -1 where a list has no selection.
struct SerialChoice {
    int baud = -1;
    int dataBits = -1;
    int parity = -1;
    int stopBits = -1;

    friend bool operator==(const SerialChoice&, const SerialChoice&) = default;
};

// The baud rate's share of the word. A missing baud rate (-1) fills every bit, so the word
// reads 0xFFFF (not set) whatever the other three lists select.
std::uint16_t baudBits(int baudItem);

// Fields in, word out: baudBits of the baud item; a data bits or stop bits item other than 0
// sets its bit (so a missing one counts as 8 data bits or 2 stop bits); parity 1 gives 0x20,
// parity 2 gives 0x60, anything else (a missing one too) none. Nothing selected at all gives
// 0xFFFF.
std::uint16_t encodeSerialSettings(const SerialChoice& choice);

// Word in, fields out; nothing for 0xFFFF. The baud item is the four bits as they stand
// (0..15), whether a list offers it or not.
std::optional<SerialChoice> decodeSerialSettings(std::uint16_t word);

// Whether the four lists (a baud list of `baudItemCount` items) give the word back: false
// for one they cannot give (a baud item past the list, parity bits 10, bits 8-15 set), which
// their words alone would show the same as another.
bool listsGiveSerialSettings(std::uint16_t word, std::size_t baudItemCount);

// The word as it is printed where the lists cannot show it: "0x0057".
std::string serialSettingsText(std::uint16_t word);

}  // namespace tarn
