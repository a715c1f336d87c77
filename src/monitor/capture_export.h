#pragma once

// Saving a capture: the raw bytes (with their times in a file beside them), a hex dump that
// text2pcap reads (one packet per block), CSV and pcap. All four go through one path: the
// capture is cut into blocks, and each format writes the blocks.
//
// Blocks begin where the line fell silent for longer than a number of character times, at
// every stored chunk when the chunks are the receive monitor's data responses (what the side
// had received between two polls), and, when a frame document is given, where one of its
// frames begins or ends as the decoder reads them.
//
// Writing a file while a capture runs (open, append, close): the decoder settles pieces as
// bytes come (FrameDecoder::advance), so the blocks up to the last settled piece are final;
// captureBlocks() over those bytes and pieces gives them, and the formats' block writers
// (appendHexDumpBlock, appendCsvRows, PcapWriter::add, the raw bytes and appendTimesLines) add
// them to the open file. Only the hex dump's first line counts the whole file's blocks.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/capture_times.h"
#include "monitor/frame_decoder.h"

namespace tarn {

class CaptureBuffer;
class FrameDocument;
class Ui;

enum class CaptureFormat { Raw, HexDump, Csv, Pcap };

// "raw", "hexdump", "csv", "pcap" and back; the file suffixes ".bin", ".txt", ".csv", ".pcap".
std::string_view captureFormatName(CaptureFormat format);
std::optional<CaptureFormat> captureFormatNamed(std::string_view name);
std::string_view captureFormatSuffix(CaptureFormat format);

inline constexpr double kDefaultSilenceChars = 3.5;

struct ExportOptions {
    LineTiming line;
    // A block (a packet of the hex dump and the pcap) starts after a silence longer than this.
    double silenceChars = kDefaultSilenceChars;
    // The frames to split and label the capture by; null: none.
    const FrameDocument* frames = nullptr;
    // Every stored chunk begins a block: the receive monitor's chunks are its data responses.
    bool chunkBlocks = false;
};

// One block: where it starts, how long it is, when its first byte arrived (microseconds after
// the first byte of the capture, and as a time of day: CaptureTimes::wallUs) and its frame
// label (empty without a document).
struct CaptureBlock {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::int64_t timeUs = 0;
    std::string label;
    std::int64_t wallUs = 0;

    friend bool operator==(const CaptureBlock&, const CaptureBlock&) = default;
};

// The longest block: longer runs without a break go on in a further block.
inline constexpr std::uint32_t kMaxBlockBytes = 65535;

// The blocks of `bytes` with the times `times`; `pieces` the document's pieces of the same
// bytes (empty: no document).
std::vector<CaptureBlock> captureBlocks(std::span<const std::uint8_t> bytes,
                                        const CaptureTimes& times,
                                        std::span<const DecodedFrame> pieces,
                                        const ExportOptions& options);
// The blocks of a capture buffer, decoded by `options.frames` when given.
std::vector<CaptureBlock> captureBlocks(const CaptureBuffer& buffer, const ExportOptions& options);

// The block writers of the hex dump and CSV formats. `zeroUs`: the estimated start of the
// capture's first byte, which CSV times count from; `offsetBase` is added to the offsets
// written (a file written in parts counts from its own first byte).
void appendHexDumpBlock(std::string& out, const CaptureBlock& block,
                        std::span<const std::uint8_t> bytes);
void appendCsvRows(std::string& out, const CaptureBlock& block, std::span<const std::uint8_t> bytes,
                   const CaptureTimes& times, double zeroUs, std::uint64_t offsetBase = 0);
inline constexpr std::string_view kCsvHeading = "time_s,offset,frame,hex,ascii\n";

// The file beside a raw capture that keeps its times: "FILE.bin" has "FILE.bin.times".
//   # comment lines
//   line BAUD BITS        the line's rate and bits per character (0 10: not known)
//   clock wall|relative   whether the times below are times of day
//   OFFSET LENGTH TIME    one line per stored chunk, in order: where its bytes lie in the raw
//                         file, how many there are, and when they had arrived (the last of
//                         them), in microseconds since 1970-01-01 00:00 UTC (clock wall) or
//                         since an arbitrary start (clock relative)
QString timesPathOf(const QString& rawPath);
std::string timesFileHeading(const CaptureTimes& times);
void appendTimesLines(std::string& out, const CaptureTimes& times, std::size_t fromChunk,
                      std::uint64_t offsetBase = 0);

// A times file read back: the chunks (times in the file's clock) and the line's timing.
struct ReadTimes {
    std::vector<CaptureChunk> chunks;
    LineTiming line;
    bool wallClock = false;
};
// Reads a times file for a raw capture of `byteCount` bytes; nothing (and `why`, naming the
// line) when it does not describe those bytes.
std::optional<ReadTimes> parseTimesFile(std::string_view text, std::uint64_t byteCount,
                                        std::string& why);

// The files of a saved capture: the main file's contents and, for raw bytes, the times file's.
struct CaptureFiles {
    std::string main;
    std::optional<std::string> times;
};
CaptureFiles exportCaptureFiles(const CaptureBuffer& buffer, CaptureFormat format,
                                const ExportOptions& options);
// The main file's contents alone.
std::string exportCapture(const CaptureBuffer& buffer, CaptureFormat format,
                          const ExportOptions& options);

// Writes `contents` to `path` whole or not at all; on failure says so (the file and the
// system's reason on a second line) and gives false.
bool saveCaptureFile(const QString& path, std::string_view contents, Ui& ui);
// Saves a capture in `format` at `path` (a raw capture's times beside it), each file whole
// or not at all; false after the message when a file could not be written.
bool saveCapture(const QString& path, const CaptureBuffer& buffer, CaptureFormat format,
                 const ExportOptions& options, Ui& ui);
// Whether a capture could be saved at `path` now (looked at, nothing written), so a monitor
// finds out before it captures; false after the message saveCapture would show.
bool captureFileWritable(const QString& path, Ui& ui);

}  // namespace tarn
