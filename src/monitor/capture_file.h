#pragma once

// A saved capture read back for decoding: the raw bytes with the times file beside them, the
// CSV export, or a pcap file of link type 147. The kind is told by the file's first bytes (a
// pcap file's magic number, the CSV export's heading), anything else is raw bytes.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "monitor/capture_buffer.h"
#include "monitor/capture_times.h"

namespace tarn {

// The most a capture may hold to be read back: far more than a monitor's buffer, so that the
// files of a long capture written in parts can be read too.
inline constexpr std::uint64_t kMaxCaptureFileBytes = 256u * 1024 * 1024;

enum class CaptureFileKind { Raw, Csv, Pcap };

struct LoadedCapture {
    CaptureFileKind kind = CaptureFileKind::Raw;
    std::vector<std::uint8_t> bytes;
    // One chunk per read of the line, data response, CSV row or pcap packet; none when a raw
    // capture has no times file.
    std::vector<CaptureChunk> chunks;
    LineTiming line;
    // The chunks' times are times of day (the times file's "clock wall", a pcap's packets).
    bool wallClock = false;
    // What was said about the times on the way (a raw capture without its times file).
    std::string note;

    bool timed() const { return !chunks.empty(); }
    CaptureTimes times() const;
};

// Why a capture gave nothing: a file it needs (the capture, or the times file beside it) could
// not be read at all (none there, not a regular file, not to be opened), or one was read and
// will not do (too large, or not what its kind says).
enum class CaptureLoadFailure { Unreadable, Unusable };

// Reads the capture at `path`; nothing, with `why` (naming the file, and the line of a CSV or
// times file) and `failure`, when it cannot be read or does not hold what its kind says.
std::optional<LoadedCapture> loadCaptureFile(const QString& path, std::string& why,
                                             CaptureLoadFailure& failure);
std::optional<LoadedCapture> loadCaptureFile(const QString& path, std::string& why);

}  // namespace tarn
