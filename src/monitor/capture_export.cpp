/*
 * Turns a finished capture into file contents. Raw output copies the bytes; the other two formats
 * first cut the capture into blocks with captureBlocks, which estimates byte times from chunk
 * arrivals and the character time. The hex dump writes a block as one packet, while CSV also
 * splits it at chunk edges and every 16 bytes. The chunk list is read without a lock, so storing
 * must have ended before an export starts.
 */
#include "monitor/capture_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "document/whole_file.h"
#include "monitor/capture_buffer.h"
#include "monitor/page_view.h"
#include "seams/user_seam.h"
#include "serial/line_settings.h"

namespace tarn {

namespace {

constexpr std::uint32_t kDumpLineBytes = 16;

// Estimated arrival of each byte's first bit: the bytes of a chunk came one after the other
// and the last of them had arrived when the chunk was read.
double byteStartUs(const CaptureChunk& chunk, std::uint32_t index, double charUs) {
    // Counts the characters from this byte's start to the end of the chunk. For a chunk at offset
    // 100 with 4 bytes, arrival 10000 and 1000 us per character, byte 100 starts at 6000 and byte
    // 103 at 9000.
    const std::uint32_t after = chunk.offset + chunk.length - index;
    return static_cast<double>(chunk.arrivalUs) - after * charUs;
}

// The chunk holding byte `index` (chunks are in offset order and cover the bytes).
const CaptureChunk* chunkOf(const std::vector<CaptureChunk>& chunks, std::uint32_t index) {
    // Finds the first chunk that starts beyond the index; the one before it holds the byte. With
    // offsets 0, 5 and 9, index 7 finds 9 and steps back to 5.
    auto it = std::upper_bound(chunks.begin(), chunks.end(), index,
                               [](std::uint32_t i, const CaptureChunk& c) { return i < c.offset; });
    if (it == chunks.begin()) {
        return nullptr;
    }
    return &*std::prev(it);
}

std::string twoDigits(std::uint8_t b) {
    static const char* digits = "0123456789abcdef";
    return {digits[b >> 4], digits[b & 0x0F]};
}

std::string seconds(std::int64_t us) {
    char text[40];
    // Expects a time of 0 or more, which both callers ensure, as a negative remainder would print
    // its own sign. 1234567 gives 1.234567 and 5 gives 0.000005.
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                  static_cast<long long>(us % 1'000'000));
    return text;
}

std::string csvQuoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // A quote inside a CSV field is written twice, so a"b becomes "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    return out + '"';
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
    }
    // Reached only by a value outside the enumeration.
    return "raw";
}

std::optional<CaptureFormat> captureFormatNamed(std::string_view name) {
    for (CaptureFormat f : {CaptureFormat::Raw, CaptureFormat::HexDump, CaptureFormat::Csv}) {
        // Comparing with captureFormatName keeps the spellings in one place; the match is exact,
        // including case.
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
    }
    return ".bin";
}

LineTiming lineTimingOf(const LineSettings& s) {
    const int parityBit = s.parity == Parity::None ? 0 : 1;
    // The leading 1 is the start bit. With 8 data bits, parity and 1 stop bit a character has 11
    // bits, about 1146 us at 9600 baud.
    return {s.baud, 1 + s.dataBits + parityBit + s.stopBits};
}

// Gathers the block starts in a sorted set, where a silence and a frame edge at the same offset
// count once, then walks from each start to the next.
std::vector<CaptureBlock> captureBlocks(const CaptureBuffer& buffer, const ExportOptions& options) {
    std::vector<CaptureBlock> blocks;
    const std::uint32_t count = buffer.count();
    const std::vector<CaptureChunk>& chunks = buffer.chunks();
    if (count == 0 || chunks.empty()) {
        return blocks;
    }
    const double charUs = options.line.charMicros();
    // Where blocks begin: the first byte, every chunk after a silence, every frame edge.
    std::set<std::uint32_t> starts = {0};
    // Without a character time there is no silence to measure, so only frame edges and the length
    // limit divide the capture.
    if (charUs > 0) {
        const double silenceUs = options.silenceChars * charUs;
        for (std::size_t k = 1; k < chunks.size(); ++k) {
            const double lineFreeAt = static_cast<double>(chunks[k - 1].arrivalUs);
            const double firstStart = byteStartUs(chunks[k], chunks[k].offset, charUs);
            // The gap runs from the previous chunk's arrival to the estimated start of this one.
            // At 1000 us per character, arrivals at 10000 and 18000 with 4 bytes in the second
            // give 14000 - 10000 = 4000, above the default 3500, so a block starts here.
            if (firstStart - lineFreeAt > silenceUs) {
                starts.insert(chunks[k].offset);
            }
        }
    }
    std::vector<CaptureSpan> spans;
    if (options.frames != nullptr) {
        spans = splitFrames(*options.frames, buffer.bytes());
        for (const CaptureSpan& s : spans) {
            // Unmatched runs are spans too, so the end of a frame is marked by the offset of the
            // span after it.
            starts.insert(s.offset);
        }
    }
    auto timeOf = [&](std::uint32_t index) -> double {
        const CaptureChunk* c = chunkOf(chunks, index);
        if (c == nullptr) {
            return 0.0;
        }
        return charUs > 0 ? byteStartUs(*c, index, charUs) : static_cast<double>(c->arrivalUs);
    };
    // Times are relative to the estimated start of byte 0, not to the arrival of the first chunk.
    const double zero = timeOf(0);
    std::size_t span = 0;
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        const std::uint32_t end = std::next(it) == starts.end() ? count : *std::next(it);
        // A run of 70000 bytes becomes blocks of 65535 and 4465.
        for (std::uint32_t from = *it; from < end; from += kMaxBlockBytes) {
            CaptureBlock b;
            b.offset = from;
            b.length = std::min(kMaxBlockBytes, end - from);
            // Times never run backwards (the estimate of a late read could).
            const std::int64_t previous = blocks.empty() ? 0 : blocks.back().timeUs;
            b.timeUs = std::max<std::int64_t>(previous, std::llround(timeOf(from) - zero));
            // Every span offset is also a block start, so a block lies within one span. Both lists
            // are in offset order, so the index only moves forward.
            while (span < spans.size() && spans[span].end() <= from) {
                ++span;
            }
            if (span < spans.size()) {
                b.label = spanLabel(spans[span]);
            }
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

std::string exportCapture(const CaptureBuffer& buffer, CaptureFormat format,
                          const ExportOptions& options) {
    const std::span<const std::uint8_t> bytes = buffer.bytes();
    std::string out;
    if (format == CaptureFormat::Raw) {
        // Returns before any blocks are made; the options have no effect on raw output.
        out.assign(bytes.begin(), bytes.end());
        return out;
    }
    const std::vector<CaptureBlock> blocks = captureBlocks(buffer, options);
    if (format == CaptureFormat::HexDump) {
        out += "# Tarn Frame Editor capture: " + std::to_string(bytes.size()) + " bytes in " +
               std::to_string(blocks.size()) + " blocks\n";
        out += "# text2pcap -F pcap -t %s.%f -l 147 FILE OUT.pcap\n";
        char offset[16];
        for (const CaptureBlock& b : blocks) {
            std::snprintf(offset, sizeof offset, "%06x", static_cast<unsigned>(b.offset));
            out += "\n# at " + std::string(offset);
            if (!b.label.empty()) {
                out += " " + b.label;
            }
            out += "\n" + seconds(b.timeUs) + "\n";
            // Offsets restart at 000000 in each block, which is how text2pcap recognizes a new
            // packet. The block's place in the capture stands only in the comment line above it.
            for (std::uint32_t line = 0; line < b.length; line += kDumpLineBytes) {
                std::snprintf(offset, sizeof offset, "%06x", static_cast<unsigned>(line));
                out += offset;
                const std::uint32_t n = std::min(kDumpLineBytes, b.length - line);
                for (std::uint32_t k = 0; k < n; ++k) {
                    out += ' ';
                    out += twoDigits(bytes[b.offset + line + k]);
                }
                out += '\n';
            }
        }
        return out;
    }
    // CSV: one row per run of at most 16 bytes within one block and one chunk.
    out += "time_s,offset,frame,hex,ascii\n";
    const double charUs = options.line.charMicros();
    const std::vector<CaptureChunk>& chunks = buffer.chunks();
    // The same zero point as in captureBlocks, so that CSV times and block times agree.
    const double zero = chunks.empty()
                            ? 0.0
                            : (charUs > 0 ? byteStartUs(chunks.front(), 0, charUs)
                                          : static_cast<double>(chunks.front().arrivalUs));
    std::size_t chunk = 0;
    for (const CaptureBlock& b : blocks) {
        std::uint32_t at = b.offset;
        const std::uint32_t end = b.offset + b.length;
        while (at < end) {
            // Moves on to the chunk holding this byte. The index is kept across blocks because
            // they follow in offset order, and it stops at the last chunk. A block exists only if
            // there are chunks, so the access below is valid.
            while (chunk + 1 < chunks.size() && chunks[chunk].offset + chunks[chunk].length <= at) {
                ++chunk;
            }
            const CaptureChunk& c = chunks[chunk];
            // For a block of 40 bytes stored as two chunks of 20, rows start at 0, 16, 20 and 36.
            // Ending at the chunk edge lets each row take its time from one arrival.
            const std::uint32_t stop = std::min({end, c.offset + c.length, at + kDumpLineBytes});
            const double t =
                charUs > 0 ? byteStartUs(c, at, charUs) : static_cast<double>(c.arrivalUs);
            std::string hex;
            std::string ascii;
            for (std::uint32_t i = at; i < stop; ++i) {
                if (i > at) {
                    hex += ' ';
                    ascii += ' ';
                }
                hex += twoDigits(bytes[i]);
                ascii += cellGlyph(bytes[i], DisplayMode::Ascii);
            }
            // An estimate that falls before the first byte is written as 0.
            out += seconds(std::max<std::int64_t>(0, std::llround(t - zero))) + "," +
                   std::to_string(at) + "," + csvQuoted(b.label) + "," + hex + "," +
                   csvQuoted(ascii) + "\n";
            at = stop;
        }
    }
    return out;
}

bool saveCaptureFile(const QString& path, std::string_view contents, Ui& ui) {
    std::string why;  // names the file and the system's reason
    const auto* data = reinterpret_cast<const std::uint8_t*>(contents.data());
    // The reason text is filled in by the write and used only when it fails.
    if (writeWholeFile(path, {data, contents.size()}, why)) {
        return true;
    }
    ui.showMessage("Can't save the capture.\n" + why, "Save Capture", Icon::Warning, Buttons::Ok);
    return false;
}

}  // namespace tarn
