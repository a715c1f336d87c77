/*
 * Packs the four list positions into one 16-bit word and takes them apart again. Encoding starts
 * from the baud item and ORs in the bits of the other lists; decoding tests the same masks. The
 * check for words the lists can give decodes, encodes again and compares, so both directions must
 * change together.
 */
#include "document/serial_settings.h"

#include <cstdio>

#include "document/frame_document.h"

namespace tarn {

namespace {

constexpr std::uint16_t kBaudMask = 0x0F;
constexpr std::uint16_t kEightDataBits = 0x10;
constexpr std::uint16_t kParityOn = 0x20;
constexpr std::uint16_t kParityEven = 0x40;
constexpr std::uint16_t kTwoStopBits = 0x80;

enum ParityItem { kParityNone = 0, kParityOdd = 1, kParityEvenItem = 2 };

}  // namespace

std::uint16_t baudBits(int baudItem) {
    return baudItem < 0 ? kSerialNotSet : static_cast<std::uint16_t>(baudItem);
}

std::uint16_t encodeSerialSettings(const SerialChoice& c) {
    std::uint16_t word = baudBits(c.baud);
    if (c.dataBits != 0) {
        word |= kEightDataBits;
    }
    if (c.parity == kParityOdd) {
        word |= kParityOn;
    } else if (c.parity == kParityEvenItem) {
        // Even needs both bits, because decoding looks at 0x40 only when 0x20 is set.
        word |= kParityOn | kParityEven;
    }
    if (c.stopBits != 0) {
        word |= kTwoStopBits;
    }
    return word;
}

std::optional<SerialChoice> decodeSerialSettings(std::uint16_t word) {
    if (word == kSerialNotSet) {
        return std::nullopt;
    }
    SerialChoice c;
    c.baud = word & kBaudMask;
    c.dataBits = (word & kEightDataBits) ? 1 : 0;
    c.parity = kParityNone;
    if (word & kParityOn) {
        c.parity = (word & kParityEven) ? kParityEvenItem : kParityOdd;
    }
    c.stopBits = (word & kTwoStopBits) ? 1 : 0;
    return c;
}

bool listsGiveSerialSettings(std::uint16_t word, std::size_t baudItemCount) {
    const std::optional<SerialChoice> c = decodeSerialSettings(word);
    // 0x0057 has 0x40 without 0x20: it decodes to no parity, encodes back as 0x0017 and fails the
    // comparison. A baud item past the list survives that round trip, hence its own test.
    return !c ||
           (static_cast<std::size_t>(c->baud) < baudItemCount && encodeSerialSettings(*c) == word);
}

std::string serialSettingsText(std::uint16_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
    return text;
}

}  // namespace tarn
