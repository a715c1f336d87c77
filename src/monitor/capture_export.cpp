/*
 * Turns a capture's bytes and chunk times into the contents of the saved files, writes those
 * files, and reads a times file back. captureBlocks() cuts the bytes into timed, labelled blocks,
 * and the hex dump, CSV and pcap branches of exportCaptureFiles() each walk that list. The raw
 * format skips the blocks and gets a second text with one line per chunk. saveCapture() builds the
 * contents in memory first and only then writes, so a failed export leaves the disk untouched.
 * parseTimesFile() accepts what timesFileHeading() and appendTimesLines() write, so the two sides
 * have to change together.
 */
#include "monitor/capture_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "document/whole_file.h"
#include "monitor/capture_buffer.h"
#include "monitor/page_view.h"
#include "monitor/pcap_file.h"
#include "seams/user_seam.h"
#include "text/csv_text.h"
#include "text/hex_text.h"
#include "text/text_lines.h"

namespace tarn {

namespace {

// Shared by the hex dump's lines and the CSV rows, so both formats break long runs at the same
// width.
constexpr std::uint32_t kDumpLineBytes = 16;

// captureFormatNamed() searches this list, so a format left out of it can't be found by its name.
constexpr CaptureFormat kFormats[] = {CaptureFormat::Raw, CaptureFormat::HexDump,
                                      CaptureFormat::Csv, CaptureFormat::Pcap};

// Whole and fractional parts are split with integers, so no microsecond is lost to rounding:
// 1500000 gives "1.500000". The value must not be negative, because the remainder would then carry
// its own minus sign after the point; captureBlocks() and appendCsvRows() clamp to 0 for that. The
// CSV reader insists on exactly six decimals.
std::string seconds(std::int64_t us) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                  static_cast<long long>(us % 1'000'000));
    return text;
}

// The heading counts the blocks, so the whole list has to be known before the first line is
// written.
std::string hexDump(const CaptureBuffer& buffer, const std::vector<CaptureBlock>& blocks) {
    const std::span<const std::uint8_t> bytes = buffer.bytes();
    std::string out = "# Tarn Frame Editor capture: " + std::to_string(bytes.size()) +
                      " bytes in " + std::to_string(blocks.size()) + " blocks\n";
    // Appended as plain text, not used as a format, so %s and %f reach the file as they stand.
    // They describe the time line that appendHexDumpBlock() writes for each block.
    out += "# text2pcap -F pcap -t %s.%f -l 147 FILE OUT.pcap\n";
    for (const CaptureBlock& b : blocks) {
        appendHexDumpBlock(out, b, bytes);
    }
    return out;
}

// Reads one unsigned decimal number at the start of `text`, moving past it and the blanks after.
bool readNumber(std::string_view& text, std::uint64_t& value) {
    // from_chars takes no leading blank or sign for an unsigned value and reports overflow, so
    // "-1" and a number beyond 64 bits are both refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    // Only blanks are skipped, so for "12x" the "x" stays in the text. Callers find such leftovers
    // by the next read failing or by checking that the line is empty.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return true;
}

}  // namespace

std::string_view captureFormatName(CaptureFormat format) {
    switch (format) {
        case CaptureFormat::Raw:
            return "raw";
        case CaptureFormat::HexDump:
            return "hexdump";
        case CaptureFormat::Csv:
            return "csv";
        case CaptureFormat::Pcap:
            return "pcap";
    }
    return "raw";
}

std::optional<CaptureFormat> captureFormatNamed(std::string_view name) {
    for (CaptureFormat f : kFormats) {
        if (captureFormatName(f) == name) {
            return f;
        }
    }
    return std::nullopt;
}

std::string_view captureFormatSuffix(CaptureFormat format) {
    switch (format) {
        case CaptureFormat::Raw:
            return ".bin";
        case CaptureFormat::HexDump:
            return ".txt";
        case CaptureFormat::Csv:
            return ".csv";
        case CaptureFormat::Pcap:
            return ".pcap";
    }
    return ".bin";
}

// Block starts are gathered in an ordered set, where a chunk and a frame starting at the same byte
// merge into one, and then walked in pairs to give the blocks. The blocks follow on each other
// without gaps and cover all of `bytes`, provided there is at least one chunk to take times from.
std::vector<CaptureBlock> captureBlocks(std::span<const std::uint8_t> bytes,
                                        const CaptureTimes& times,
                                        std::span<const DecodedFrame> pieces,
                                        const ExportOptions& options) {
    std::vector<CaptureBlock> blocks;
    const auto count = static_cast<std::uint32_t>(bytes.size());
    const std::span<const CaptureChunk> chunks = times.chunks();
    if (count == 0 || chunks.empty()) {
        return blocks;
    }
    const double charUs = times.line().charMicros();
    // Where blocks begin: the first byte, every chunk after a silence (or every chunk), every
    // frame edge.
    std::set<std::uint32_t> starts = {0};
    // Chunk 0 is skipped because byte 0 is already a start. The loop ends at the first chunk
    // beyond `bytes`, which relies on the chunks being in offset order and lets a caller pass only
    // the first part of a capture.
    for (std::size_t k = 1; k < chunks.size() && chunks[k].offset < count; ++k) {
        if (options.chunkBlocks) {
            // Without a known character time a silence can't be measured in characters, so then
            // only frame edges split the capture.
            starts.insert(chunks[k].offset);
        } else if (charUs > 0) {
            // Silence runs from the previous chunk's arrival to the estimated start of this
            // chunk's first byte. Comparing two arrivals would count this chunk's own transmission
            // as silence. At 9600 baud and 10 bits a character takes about 1042 us, so the default
            // 3.5 characters needs a gap of more than about 3646 us.
            const double lineFreeAt = static_cast<double>(chunks[k - 1].arrivalUs);
            if (times.byteStartUs(chunks[k].offset) - lineFreeAt > options.silenceChars * charUs) {
                starts.insert(chunks[k].offset);
            }
        }
    }
    // Only the beginnings of pieces are added; a frame's end splits the capture where another
    // piece begins there.
    for (const DecodedFrame& p : pieces) {
        if (p.offset < count) {
            starts.insert(p.offset);
        }
    }
    // Block times count from the estimated start of byte 0, so the first block is at 0.
    const double zero = times.byteStartUs(0);
    std::size_t piece = 0;
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        // A block run ends at the next start, or at the last byte for the final one: starts 0, 10
        // and 25 of 40 bytes give 0-10, 10-25 and 25-40.
        const std::uint32_t end = std::next(it) == starts.end() ? count : *std::next(it);
        // A run longer than the limit goes on in further blocks: 70000 bytes become one of 65535
        // and one of 4465.
        for (std::uint32_t from = *it; from < end; from += kMaxBlockBytes) {
            CaptureBlock b;
            b.offset = from;
            b.length = std::min(kMaxBlockBytes, end - from);
            // Times never run backwards (the estimate of a late read could).
            const std::int64_t previous = blocks.empty() ? 0 : blocks.back().timeUs;
            b.timeUs =
                std::max<std::int64_t>(previous, std::llround(times.byteStartUs(from) - zero));
            // The time of day is held from running backwards in the same way, separately from
            // timeUs.
            b.wallUs = std::max(blocks.empty() ? times.wallUs(0) : blocks.back().wallUs,
                                times.wallUs(from));
            // `from` only grows, so one cursor passes over the pieces once; they must be in offset
            // order. The label comes from the first piece that ends after `from`, so every block
            // of an overlong frame carries the same label.
            while (piece < pieces.size() && pieces[piece].end() <= from) {
                ++piece;
            }
            if (piece < pieces.size()) {
                b.label = pieceLabel(pieces[piece]);
            }
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

std::vector<CaptureBlock> captureBlocks(const CaptureBuffer& buffer, const ExportOptions& options) {
    const CaptureTimes times(buffer, options.line);
    // Stays empty without a frame document, which leaves the labels empty and adds no frame
    // splits.
    std::vector<DecodedFrame> pieces;
    if (options.frames != nullptr) {
        pieces = decodeCapture(*options.frames, buffer.bytes());
    }
    return captureBlocks(buffer.bytes(), times, pieces, options);
}

void appendHexDumpBlock(std::string& out, const CaptureBlock& b,
                        std::span<const std::uint8_t> bytes) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%06x", static_cast<unsigned>(b.offset));
    out += "\n# at " + std::string(offset);
    if (!b.label.empty()) {
        out += " " + b.label;
    }
    out += "\n" + seconds(b.timeUs) + "\n";
    for (std::uint32_t line = 0; line < b.length; line += kDumpLineBytes) {
        std::snprintf(offset, sizeof offset, "%06x", static_cast<unsigned>(line));
        out += offset;
        const std::uint32_t n = std::min(kDumpLineBytes, b.length - line);
        for (std::uint32_t k = 0; k < n; ++k) {
            out += ' ';
            out += hexPairText(bytes[b.offset + line + k], HexCase::Lower);
        }
        out += '\n';
    }
}

// Rows also break at chunk edges, so each row's time is estimated from the chunk its first byte
// came in. For a block 0-40 whose first chunk ends at 20, the rows start at 0, 16, 20 and 36.
void appendCsvRows(std::string& out, const CaptureBlock& b, std::span<const std::uint8_t> bytes,
                   const CaptureTimes& times, double zeroUs, std::uint64_t offsetBase) {
    // One row per run of at most 16 bytes within one block and one chunk.
    std::uint32_t at = b.offset;
    const std::uint32_t end = b.offset + b.length;
    while (at < end) {
        const CaptureChunk* c = times.chunkOf(at);
        // A byte that no chunk holds doesn't stop the export: the row is then bounded by the block
        // and the width alone.
        const std::uint32_t chunkEnd = c == nullptr ? end : c->offset + c->length;
        const std::uint32_t stop = std::min({end, chunkEnd, at + kDumpLineBytes});
        std::string hex;
        std::string ascii;
        for (std::uint32_t i = at; i < stop; ++i) {
            if (i > at) {
                hex += ' ';
                ascii += ' ';
            }
            appendHexPair(hex, bytes[i], HexCase::Lower);
            ascii += cellGlyph(bytes[i], DisplayMode::Ascii);
        }
        const double t = times.byteStartUs(at);
        // The clamp keeps an estimate before the capture's start from giving seconds() a negative
        // value. Label and ASCII text are quoted since they may hold commas or quotes; the hex
        // field has only digits and spaces.
        out += seconds(std::max<std::int64_t>(0, std::llround(t - zeroUs))) + "," +
               std::to_string(offsetBase + at) + "," + csvQuoted(b.label) + "," + hex + "," +
               csvQuoted(ascii) + "\n";
        at = stop;
    }
}

QString timesPathOf(const QString& rawPath) {
    return rawPath + ".times";
}

// The "#" lines are for people and are skipped when read back; the "line" and "clock" lines must
// keep the spelling parseTimesFile() looks for.
std::string timesFileHeading(const CaptureTimes& times) {
    std::string out =
        "# Tarn Frame Editor capture times: one line per chunk of the raw capture beside this\n"
        "# file (one read of the line, or one data response): its offset, its length and when\n"
        "# it had arrived, in microseconds (clock wall: since 1970-01-01 00:00 UTC).\n";
    out += "line " + std::to_string(times.line().baud) + " " +
           std::to_string(times.line().charBits) + "\n";
    out += std::string("clock ") + (times.knowsWallTime() ? "wall" : "relative") + "\n";
    return out;
}

void appendTimesLines(std::string& out, const CaptureTimes& times, std::size_t fromChunk,
                      std::uint64_t offsetBase) {
    const std::span<const CaptureChunk> chunks = times.chunks();
    // One constant shift takes every arrival from the chunks' clock to the file's, so the
    // intervals between chunks stay exact. If byte 0 started at 5000 and its wall time is 1005000,
    // the shift is 1000000 and an arrival at 6000 is written as 1006000.
    const std::int64_t offsetUs = times.wallUs(0) - std::llround(times.byteStartUs(0));
    for (std::size_t k = fromChunk; k < chunks.size(); ++k) {
        const CaptureChunk& c = chunks[k];
        out += std::to_string(offsetBase + c.offset) + " " + std::to_string(c.length) + " " +
               std::to_string(static_cast<std::int64_t>(c.arrivalUs) + offsetUs) + "\n";
    }
}

// Chunks must follow on each other from byte 0 and cover exactly `byteCount` bytes. The first bad
// line ends the reading and nothing of it is returned.
std::optional<ReadTimes> parseTimesFile(std::string_view text, std::uint64_t byteCount,
                                        std::string& why) {
    ReadTimes read;
    // Bytes covered so far, which is also the only offset the next chunk may have.
    std::uint64_t next = 0;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        why = "line " + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    while (!text.empty()) {
        ++lineNumber;
        std::string_view line = takeLine(text);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.starts_with("line ")) {
            line.remove_prefix(5);
            std::uint64_t baud = 0;
            std::uint64_t bits = 0;
            // A baud of 0 passes, as it stands for an unknown rate. The upper limits also make the
            // casts to int below lossless.
            if (!readNumber(line, baud) || !readNumber(line, bits) || !line.empty() ||
                baud > 10'000'000 || bits < 5 || bits > 16) {
                return fail("expected \"line BAUD BITS\", e.g. line 38400 10");
            }
            read.line = {static_cast<int>(baud), static_cast<int>(bits)};
            continue;
        }
        if (line == "clock wall" || line == "clock relative") {
            read.wallClock = line == "clock wall";
            continue;
        }
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::uint64_t time = 0;
        if (!readNumber(line, offset) || !readNumber(line, length) || !readNumber(line, time) ||
            !line.empty()) {
            return fail("expected \"OFFSET LENGTH TIME\" (three numbers)");
        }
        // `next` never exceeds `byteCount`, so the subtraction can't wrap, while adding a huge
        // length to `next` could. With 10 bytes and next at 8, a length of 2 passes and 3 fails.
        // Times are kept within the signed 64-bit range.
        if (offset != next || length == 0 || length > byteCount - next ||
            time > static_cast<std::uint64_t>(INT64_MAX)) {
            return fail("the chunk at " + std::to_string(offset) + " does not follow on byte " +
                        std::to_string(next) + " of the " + std::to_string(byteCount) +
                        "-byte capture");
        }
        // The casts to 32 bits rely on the capture's size fitting in them; loadRaw() passes at
        // most kMaxCaptureFileBytes.
        read.chunks.push_back(
            {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), time});
        next += length;
    }
    // Chunk lines that stop early are refused here. An empty capture without chunk lines passes,
    // as both counts are 0.
    if (next != byteCount) {
        why = "the chunks cover " + std::to_string(next) + " of the capture's " +
              std::to_string(byteCount) + " bytes";
        return std::nullopt;
    }
    return read;
}

CaptureFiles exportCaptureFiles(const CaptureBuffer& buffer, CaptureFormat format,
                                const ExportOptions& options) {
    const std::span<const std::uint8_t> bytes = buffer.bytes();
    const CaptureTimes times(buffer, options.line);
    CaptureFiles files;
    // Raw bytes need neither decoding nor blocks, so silences and frames play no part; the chunks
    // themselves go to the times text.
    if (format == CaptureFormat::Raw) {
        files.main.assign(bytes.begin(), bytes.end());
        std::string t = timesFileHeading(times);
        appendTimesLines(t, times, 0);
        files.times = std::move(t);
        return files;
    }
    std::vector<DecodedFrame> pieces;
    if (options.frames != nullptr) {
        pieces = decodeCapture(*options.frames, bytes);
    }
    const std::vector<CaptureBlock> blocks = captureBlocks(bytes, times, pieces, options);
    switch (format) {
        case CaptureFormat::HexDump:
            files.main = hexDump(buffer, blocks);
            break;
        case CaptureFormat::Csv: {
            files.main = kCsvHeading;
            const double zero = times.byteStartUs(0);
            for (const CaptureBlock& b : blocks) {
                appendCsvRows(files.main, b, bytes, times, zero);
            }
            break;
        }
        case CaptureFormat::Pcap: {
            PcapBytes pcap;
            for (const CaptureBlock& b : blocks) {
                // Packets carry the block's time of day, not the time since the start that the
                // other two block formats print.
                pcap.add(bytes.subspan(b.offset, b.length), b.wallUs);
            }
            files.main = pcap.finish();
            break;
        }
        // Raw has returned above; the case is here so that the switch names every format.
        case CaptureFormat::Raw:
            break;
    }
    return files;
}

std::string exportCapture(const CaptureBuffer& buffer, CaptureFormat format,
                          const ExportOptions& options) {
    return exportCaptureFiles(buffer, format, options).main;
}

bool saveCaptureFile(const QString& path, std::string_view contents, Ui& ui) {
    std::string why;  // names the file and the system's reason
    // The length is passed along, so zero bytes in raw and pcap contents don't end the file early.
    const auto* data = reinterpret_cast<const std::uint8_t*>(contents.data());
    if (writeWholeFile(path, {data, contents.size()}, why)) {
        return true;
    }
    ui.showMessage("Can't save the capture.\n" + why, "Save Capture", Icon::Warning, Buttons::Ok);
    return false;
}

bool captureFileWritable(const QString& path, Ui& ui) {
    if (const std::optional<WriteFailure> why = unwritable(path)) {
        ui.showMessage("Can't save the capture.\n" + why->text(), "Save Capture", Icon::Warning,
                       Buttons::Ok);
        return false;
    }
    return true;
}

bool saveCapture(const QString& path, const CaptureBuffer& buffer, CaptureFormat format,
                 const ExportOptions& options, Ui& ui) {
    const CaptureFiles files = exportCaptureFiles(buffer, format, options);
    // A pcap file has a header even without packets, so empty contents mean that building it
    // failed. An empty raw capture is legitimate, hence the test on the format.
    if (format == CaptureFormat::Pcap && files.main.empty()) {
        ui.showMessage("Can't save the capture.\n" + path.toStdString() +
                           ": libpcap could not write the packets",
                       "Save Capture", Icon::Warning, Buttons::Ok);
        return false;
    }
    if (!saveCaptureFile(path, files.main, ui)) {
        return false;
    }
    // Formats without a times text are done here. When only the times file fails, the result is
    // false although the main file has been written.
    return !files.times || saveCaptureFile(timesPathOf(path), *files.times, ui);
}

}  // namespace tarn
