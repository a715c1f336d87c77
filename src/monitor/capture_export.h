#pragma once

// Saving a capture: the raw bytes, a hex dump that text2pcap reads (one packet per block) and
// CSV. Blocks begin where the line fell silent for longer than a number of character times,
// and, when a frame document is given, where one of its frames begins or ends.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/capture_frames.h"

namespace tarn {

class CaptureBuffer;
class FrameDocument;
class Ui;
struct LineSettings;

enum class CaptureFormat { Raw, HexDump, Csv };

// "raw", "hexdump", "csv" and back; the file suffixes ".bin", ".txt", ".csv".
std::string_view captureFormatName(CaptureFormat format);
std::optional<CaptureFormat> captureFormatNamed(std::string_view name);
std::string_view captureFormatSuffix(CaptureFormat format);

// The time a character takes on the line: start bit, data bits, parity bit, stop bits.
struct LineTiming {
    int baud = 0;  // 0: no line timing (the receive monitor's polls): no silence is judged
    int charBits = 10;

    double charMicros() const { return baud > 0 ? charBits * 1e6 / baud : 0.0; }
};
LineTiming lineTimingOf(const LineSettings& settings);

inline constexpr double kDefaultSilenceChars = 3.5;

struct ExportOptions {
    LineTiming line;
    // A block (a packet of the hex dump) starts after a silence longer than this.
    double silenceChars = kDefaultSilenceChars;
    // The frames to split and label the capture by; null: none.
    const FrameDocument* frames = nullptr;
};

// One block of the hex dump: where it starts, how long it is, when its first byte arrived
// (microseconds after the first byte of the capture) and its frame label (empty without a
// document).
struct CaptureBlock {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::int64_t timeUs = 0;
    std::string label;

    friend bool operator==(const CaptureBlock&, const CaptureBlock&) = default;
};

// The longest block: longer runs without a break go on in a further block.
inline constexpr std::uint32_t kMaxBlockBytes = 65535;

std::vector<CaptureBlock> captureBlocks(const CaptureBuffer& buffer, const ExportOptions& options);

// The file's contents for the stored bytes of `buffer`.
std::string exportCapture(const CaptureBuffer& buffer, CaptureFormat format,
                          const ExportOptions& options);

// Writes `contents` to `path` whole or not at all; on failure says so (the file and the
// system's reason on a second line) and gives false.
bool saveCaptureFile(const QString& path, std::string_view contents, Ui& ui);

}  // namespace tarn
