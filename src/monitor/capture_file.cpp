/*
 * Reads a saved capture back into bytes, chunks and line timing. loadCaptureFile() reads the file
 * within a size limit, tells its kind from the first bytes and passes it to one of three loaders,
 * which fill the same LoadedCapture. The loaders keep one rule: chunks are added in order, hold at
 * least one byte each and start where the one before ended. A loader that fails may leave the
 * capture half filled, and loadCaptureFile() then drops it. `failure` is set ahead of the steps it
 * describes, so an early return already carries the right reason.
 */
#include "monitor/capture_file.h"

#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <string_view>

#include "monitor/capture_export.h"
#include "monitor/pcap_file.h"
#include "text/hex_text.h"
#include "text/text_lines.h"

namespace tarn {

namespace {

// A times file has a line of some 25 characters per chunk; chunks of a few bytes make it
// larger than the capture.
constexpr std::uint64_t kMaxTimesFileBytes = 4 * kMaxCaptureFileBytes;

std::string nameOf(const QString& path) {
    return path.toStdString();
}

// The whole of a regular file of at most `limit` bytes.
std::optional<QByteArray> readBounded(const QString& path, std::uint64_t limit, std::string& why,
                                      CaptureLoadFailure& failure) {
    // Set first so that the three returns below report a file that couldn't be read at all; from
    // the size check on, the reason is Unusable, and that value also stays after success.
    failure = CaptureLoadFailure::Unreadable;
    const QFileInfo info(path);
    if (!info.exists()) {
        why = nameOf(path) + ": no such file";
        return std::nullopt;
    }
    if (!info.isFile()) {
        why = nameOf(path) + ": not a regular file";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = nameOf(path) + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    failure = CaptureLoadFailure::Unusable;
    // Refuses by the reported size before any memory is taken for the contents.
    if (static_cast<std::uint64_t>(info.size()) > limit) {
        why = nameOf(path) + ": too large to read back (" + std::to_string(info.size()) +
              " bytes, at most " + std::to_string(limit) + ")";
        return std::nullopt;
    }
    // One byte more than allowed is asked for, so a file that grew since its size was taken is
    // noticed instead of being cut silently at the limit.
    QByteArray bytes = file.read(static_cast<qint64>(limit) + 1);
    if (static_cast<std::uint64_t>(bytes.size()) > limit) {
        why = nameOf(path) + ": too large to read back (more than " + std::to_string(limit) +
              " bytes)";
        return std::nullopt;
    }
    return bytes;
}

// One CSV field up to the next comma (or the end), unquoting a quoted one.
bool csvField(std::string_view& row, std::string& field, bool last) {
    field.clear();
    if (!row.empty() && row.front() == '"') {
        std::size_t k = 1;
        for (;;) {
            // The row ended inside the quotes. A quoted field can't go on in the next line, as
            // only one line is passed in.
            if (k >= row.size()) {
                return false;
            }
            if (row[k] == '"') {
                // A doubled quote inside a quoted field stands for one: "a""b" gives a"b. A single
                // one closes the field.
                if (k + 1 < row.size() && row[k + 1] == '"') {
                    field += '"';
                    k += 2;
                    continue;
                }
                ++k;
                break;
            }
            field += row[k++];
        }
        row.remove_prefix(k);
    } else {
        // An unquoted field runs to the comma, or to the row's end; whether a missing comma is
        // allowed is decided below by `last`.
        const std::size_t comma = row.find(',');
        field = row.substr(0, comma == std::string_view::npos ? row.size() : comma);
        row.remove_prefix(field.size());
    }
    // The last field must use up the row, so a row with extra columns is refused.
    if (last) {
        return row.empty();
    }
    // Also catches text between a closing quote and the comma.
    if (row.empty() || row.front() != ',') {
        return false;
    }
    row.remove_prefix(1);
    return true;
}

// Reads what seconds() in the export writes. With exactly six decimals the fraction is already a
// count of microseconds: "12.000345" gives 12000345, while "12.5" is refused, since its 5 would be
// read as 5 us.
bool parseSeconds(std::string_view text, std::uint64_t& us) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot - 1 != 6) {
        return false;
    }
    std::uint64_t whole = 0;
    std::uint64_t micros = 0;
    const auto a = std::from_chars(text.data(), text.data() + dot, whole);
    const auto b = std::from_chars(text.data() + dot + 1, text.data() + text.size(), micros);
    // Both numbers must end exactly where their part ends, so "1x.000000" and ".000001" fail. The
    // limit on whole seconds keeps the product near 10^18, well inside 64 bits.
    if (a.ec != std::errc() || a.ptr != text.data() + dot || b.ec != std::errc() ||
        b.ptr != text.data() + text.size() || whole > 1'000'000'000'000ull) {
        return false;
    }
    us = whole * 1'000'000 + micros;
    return true;
}

// "02 50 31": pairs of hex digits, one space between them.
bool parseHexRun(std::string_view text, std::vector<std::uint8_t>& out) {
    // n pairs take 3n - 1 characters: "02 50 31" has 8, and 8 + 1 divides by 3. This also
    // guarantees a second digit for each pair, so text[k + 1] below stays inside the text.
    if (text.empty() || (text.size() + 1) % 3 != 0) {
        return false;
    }
    for (std::size_t k = 0; k < text.size(); k += 3) {
        const int hi = hexDigitValue(text[k]);
        const int lo = hexDigitValue(text[k + 1]);
        // The separator is checked only between pairs, as the last pair has none.
        if (hi < 0 || lo < 0 || (k + 2 < text.size() && text[k + 2] != ' ')) {
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

bool loadCsv(const QString& path, std::string_view text, LoadedCapture& capture, std::string& why) {
    int lineNumber = 1;
    text.remove_prefix(kCsvHeading.size());
    std::string time;
    std::string offset;
    std::string label;
    std::string hex;
    std::string ascii;
    while (!text.empty()) {
        ++lineNumber;
        std::string_view row = takeLine(text);
        if (row.empty()) {
            continue;
        }
        std::uint64_t us = 0;
        std::uint64_t at = 0;
        const std::size_t before = capture.bytes.size();
        // parseHexRun() comes last because it appends to the capture; the other fields are checked
        // before any byte is added. Label and ASCII text are read only to check the row's shape
        // and are then dropped.
        const bool ok = csvField(row, time, false) && csvField(row, offset, false) &&
                        csvField(row, label, false) && csvField(row, hex, false) &&
                        csvField(row, ascii, true) && parseSeconds(time, us) &&
                        std::from_chars(offset.data(), offset.data() + offset.size(), at).ptr ==
                            offset.data() + offset.size() &&
                        !offset.empty() && parseHexRun(hex, capture.bytes);
        if (!ok) {
            why = nameOf(path) + ": line " + std::to_string(lineNumber) +
                  ": not a row of the CSV export (time_s,offset,frame,hex,ascii)";
            return false;
        }
        // Each row must start at the byte where the last one ended, so a missing or repeated row
        // is found: after a first row of 16 bytes the next offset must be 16.
        if (at != before) {
            why = nameOf(path) + ": line " + std::to_string(lineNumber) + ": offset " + offset +
                  " does not follow on byte " + std::to_string(before);
            return false;
        }
        if (capture.bytes.size() > kMaxCaptureFileBytes) {
            why = nameOf(path) + ": more than " + std::to_string(kMaxCaptureFileBytes) +
                  " bytes captured";
            return false;
        }
        // `before` was taken ahead of parsing, so the growth of `bytes` since then is the row's
        // length.
        capture.chunks.push_back({static_cast<std::uint32_t>(before),
                                  static_cast<std::uint32_t>(capture.bytes.size() - before), us});
    }
    return true;
}

// The packets are read from the path again through readPcapFile(); the bytes loadCaptureFile()
// holds served only to tell the kind.
bool loadPcap(const QString& path, LoadedCapture& capture, std::string& why) {
    std::string pcapWhy;
    const std::optional<PcapRead> read =
        readPcapFile(QFile::encodeName(path).toStdString(), pcapWhy);
    if (!read) {
        why = nameOf(path) + ": " + pcapWhy;
        return false;
    }
    if (read->linkType != kPcapLinkType) {
        why = nameOf(path) + ": the packets are of link type " + std::to_string(read->linkType) +
              ", not 147 (DLT_USER0) as tarn-frame writes them";
        return false;
    }
    for (const PcapPacket& p : read->packets) {
        // A packet without bytes would make a chunk of length 0, so it is passed over.
        if (p.bytes.empty()) {
            continue;
        }
        // The chunk is added before its bytes, while bytes.size() is still its offset: packets of
        // 5 and 3 bytes give chunks at 0 and 5. A time before 1970 is raised to 0, as the chunk's
        // unsigned time would turn it into a huge one.
        capture.chunks.push_back({static_cast<std::uint32_t>(capture.bytes.size()),
                                  static_cast<std::uint32_t>(p.bytes.size()),
                                  static_cast<std::uint64_t>(std::max<std::int64_t>(0, p.wallUs))});
        capture.bytes.insert(capture.bytes.end(), p.bytes.begin(), p.bytes.end());
    }
    capture.wallClock = true;
    // Cut packets don't fail the load; the note tells the user that bytes are missing.
    if (read->truncated > 0) {
        capture.note = std::to_string(read->truncated) +
                       " packets were cut by the file's snapshot length: only their first bytes "
                       "are decoded";
    }
    return true;
}

bool loadRaw(const QString& path, QByteArray&& bytes, LoadedCapture& capture, std::string& why,
             CaptureLoadFailure& failure) {
    capture.bytes.assign(bytes.begin(), bytes.end());
    const QString timesPath = timesPathOf(path);
    // A missing times file is no failure: the bytes load without chunks, so timed() is false, and
    // the note says why.
    if (!QFileInfo::exists(timesPath)) {
        capture.note =
            "no times file beside it (" + nameOf(timesPath) + "): the times are not known";
        return true;
    }
    // `failure` is handed on, so a times file that can't be opened counts as Unreadable even
    // though the capture itself was read. After a successful read it is Unusable, which is right
    // for the parse error below.
    const std::optional<QByteArray> text = readBounded(timesPath, kMaxTimesFileBytes, why, failure);
    if (!text) {
        return false;
    }
    std::string timesWhy;
    // The capture's own size is passed in, so a times file that covers more or fewer bytes is
    // refused.
    std::optional<ReadTimes> read =
        parseTimesFile(std::string_view(text->constData(), static_cast<std::size_t>(text->size())),
                       capture.bytes.size(), timesWhy);
    if (!read) {
        why = nameOf(timesPath) + ": " + timesWhy;
        return false;
    }
    capture.chunks = std::move(read->chunks);
    capture.line = read->line;
    capture.wallClock = read->wallClock;
    return true;
}

}  // namespace

// Times of day need no further shift, hence an offset of 0; no offset at all marks a clock with an
// arbitrary start.
CaptureTimes LoadedCapture::times() const {
    return CaptureTimes(chunks, line, wallClock ? std::optional<std::int64_t>(0) : std::nullopt);
}

std::optional<LoadedCapture> loadCaptureFile(const QString& path, std::string& why,
                                             CaptureLoadFailure& failure) {
    std::optional<QByteArray> bytes = readBounded(path, kMaxCaptureFileBytes, why, failure);
    if (!bytes) {
        return std::nullopt;
    }
    // From here on the file was read: what fails is its content, or the times file's.
    failure = CaptureLoadFailure::Unusable;
    LoadedCapture capture;
    // A view into `bytes`, which are moved away only in the raw branch, where the view is no
    // longer used.
    const std::string_view text(bytes->constData(), static_cast<std::size_t>(bytes->size()));
    bool ok = false;
    // The contents decide, not the file's suffix. Raw bytes have no mark of their own, so they
    // come last and take whatever the first two tests leave.
    if (looksLikePcap({reinterpret_cast<const std::uint8_t*>(bytes->constData()),
                       static_cast<std::size_t>(bytes->size())})) {
        capture.kind = CaptureFileKind::Pcap;
        ok = loadPcap(path, capture, why);
    } else if (text.starts_with(kCsvHeading)) {
        capture.kind = CaptureFileKind::Csv;
        ok = loadCsv(path, text, capture, why);
    } else {
        capture.kind = CaptureFileKind::Raw;
        ok = loadRaw(path, std::move(*bytes), capture, why, failure);
    }
    if (!ok) {
        return std::nullopt;
    }
    return capture;
}

// For callers that need only the message; the kind of failure is dropped.
std::optional<LoadedCapture> loadCaptureFile(const QString& path, std::string& why) {
    CaptureLoadFailure failure = CaptureLoadFailure::Unusable;
    return loadCaptureFile(path, why, failure);
}

}  // namespace tarn
