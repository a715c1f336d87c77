/*
 * Writes a growing capture buffer to disk as numbered files that each take at most fileBytes_
 * capture bytes. write() decides how far it may go, then loops: open a file if none is open, write
 * the portion that fits, advance the counters, end the file when it is full. Each portion's chunks
 * are rebased to its first byte, so times, decoded frames and blocks use portion offsets, and
 * inFile_ tells the exporters where the portion lies in the file. The first failure sets failed_,
 * after which write() and close() return false at once.
 */
#include "monitor/capture_series.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "monitor/capture_buffer.h"
#include "monitor/pcap_file.h"
#include "seams/user_seam.h"

namespace tarn {

namespace {

// An error of 0 means the failed call left no reason in errno, so a general phrase is used.
std::string systemReason(int error) {
    return error != 0 ? std::strerror(error) : "the write failed";
}

bool writeAll(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// The chunks of the buffer's bytes [from, to), counted from `from`; a chunk cut at `to` ends
// at the estimated end of its last byte there, which is where its next part starts.
std::vector<CaptureChunk> portionChunks(const CaptureBuffer& buffer, std::uint32_t from,
                                        std::uint32_t to, const LineTiming& line) {
    const CaptureTimes allTimes(buffer, line);
    std::vector<CaptureChunk> chunks;
    for (const CaptureChunk& c : buffer.chunks()) {
        const std::uint32_t end = c.offset + c.length;
        if (end <= from || c.offset >= to) {
            continue;
        }
        const std::uint32_t a = std::max(c.offset, from);
        const std::uint32_t b = std::min(end, to);
        std::uint64_t arrival = c.arrivalUs;
        // The start of the first byte left out is the end of the last byte kept. With 1000 us per
        // character, a 10-byte chunk at offset 0 that arrived at 10000 and is cut at 4 gives 10000
        // - 6 * 1000 = 4000, so byte 0 is still estimated at 4000 - 4 * 1000 = 0. The lower bound
        // of 0 matters because a negative double must not be cast to an unsigned type.
        if (b < end) {
            const double cutUs = allTimes.byteStartUs(b);
            arrival = std::min<std::uint64_t>(
                c.arrivalUs, static_cast<std::uint64_t>(std::max(0.0, std::round(cutUs))));
        }
        chunks.push_back({a - from, b - a, arrival});
    }
    return chunks;
}

}  // namespace

// A limit of 0 is raised to 1; with no room in a file, write() would open file after file without
// advancing.
CaptureSeries::CaptureSeries(QString path, CaptureFormat format, ExportOptions options,
                             std::uint64_t fileBytes)
    : path_(std::move(path)),
      format_(format),
      options_(options),
      fileBytes_(std::max<std::uint64_t>(1, fileBytes)) {}

// Closes what a failed or unfinished series left open and ignores the results, so close() must
// come first if the caller wants to hear of a failure.
CaptureSeries::~CaptureSeries() {
    if (pcap_) {
        pcap_->close();
    }
    if (main_ != nullptr) {
        std::fclose(main_);
    }
    if (times_ != nullptr) {
        std::fclose(times_);
    }
}

// For "logs/cap.pcap" and 2 the dot is at 3 in the name, cut is 13 - (8 - 3) = 8, and the result
// is "logs/cap-002.pcap". The dot is sought in the file name alone, so one in a directory name
// does not count. Numbers above 999 simply take more digits.
QString CaptureSeries::memberPath(const QString& path, int number) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The extension is what follows the name's last dot (a leading dot starts no extension).
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype cut = dot > 0 ? path.size() - (name.size() - dot) : path.size();
    return path.left(cut) + QString("-%1").arg(number, 3, 10, QChar('0')) + path.mid(cut);
}

// Returns false so that callers can report and leave in one statement. Nothing resets failed_.
bool CaptureSeries::fail(const QString& path, const std::string& why, Ui& ui) {
    failed_ = true;
    showWarning(ui, "Can't save the capture.\n" + path.toStdString() + ": " + why, "Save Capture");
    return false;
}

bool CaptureSeries::openNext(const CaptureBuffer& buffer, Ui& ui) {
    const QString path = memberPath(path_, static_cast<int>(paths_.size()) + 1);
    paths_.push_back(path);
    // Cleared so that an older error is not reported as the reason for this open.
    errno = 0;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr) {
        return fail(path, systemReason(errno), ui);
    }
    open_ = true;
    inFile_ = 0;
    switch (format_) {
        case CaptureFormat::Pcap: {
            std::string why;
            // The file is not kept in main_; endFile() and the destructor reach it only through
            // pcap_.
            pcap_ = PcapWriter::open(file, why);
            if (!pcap_) {
                return fail(path, why, ui);
            }
            return true;
        }
        case CaptureFormat::Csv:
            main_ = file;
            if (!writeAll(main_, kCsvHeading.data(), kCsvHeading.size())) {
                return fail(path, systemReason(errno), ui);
            }
            return true;
        case CaptureFormat::Raw: {
            main_ = file;
            const QString timesPath = timesPathOf(path);
            times_ = std::fopen(QFile::encodeName(timesPath).constData(), "wb");
            if (times_ == nullptr) {
                return fail(timesPath, systemReason(errno), ui);
            }
            // No chunks are needed here: the heading gets only the line timing and wall offset,
            // and the lines follow with each portion.
            const CaptureTimes times({}, options_.line, buffer.wallOffsetUs());
            const std::string heading = timesFileHeading(times);
            if (!writeAll(times_, heading.data(), heading.size())) {
                return fail(timesPath, systemReason(errno), ui);
            }
            return true;
        }
        case CaptureFormat::HexDump:
            break;
    }
    // No member holds the file on this path, so it has to be closed here.
    std::fclose(file);
    return fail(path, "a hex dump cannot be written as a series", ui);
}

// Needs an open file with room for the whole portion. It leaves taken_ and inFile_ alone; write()
// advances them after success.
bool CaptureSeries::writePortion(const CaptureBuffer& buffer, std::uint32_t from, std::uint32_t to,
                                 Ui& ui) {
    const std::vector<CaptureChunk> chunks = portionChunks(buffer, from, to, options_.line);
    const std::span<const std::uint8_t> bytes = buffer.bytes().subspan(from, to - from);
    const CaptureTimes times(chunks, options_.line, buffer.wallOffsetUs());
    // Taken once per file; later portions must keep it, or the CSV times would restart in the
    // middle of a file.
    if (inFile_ == 0) {
        fileZeroUs_ = times.byteStartUs(0);
    }
    const QString& path = paths_.back();
    if (format_ == CaptureFormat::Raw) {
        std::string lines;
        appendTimesLines(lines, times, 0, inFile_);
        // Flushing after each portion makes the file grow during the capture and brings write
        // errors out now, not at the end.
        if (!writeAll(main_, bytes.data(), bytes.size()) || std::fflush(main_) != 0) {
            return fail(path, systemReason(errno), ui);
        }
        if (!writeAll(times_, lines.data(), lines.size()) || std::fflush(times_) != 0) {
            return fail(timesPathOf(path), systemReason(errno), ui);
        }
        return true;
    }
    std::vector<DecodedFrame> pieces;
    if (options_.frames != nullptr) {
        // The decoder sees this portion alone, so a frame that runs across its end is decoded in
        // two parts. Upto::LastBlock avoids that while the capture runs, except where a file's
        // limit cuts the block.
        pieces = decodeCapture(*options_.frames, bytes);
    }
    const std::vector<CaptureBlock> blocks = captureBlocks(bytes, times, pieces, options_);
    if (format_ == CaptureFormat::Pcap) {
        for (const CaptureBlock& b : blocks) {
            // Packet times never run backwards, across the files too (a line faster than its
            // rate makes the estimates of a long chunk's first bytes early).
            lastWallUs_ = std::max(lastWallUs_, b.wallUs);
            pcap_->add(bytes.subspan(b.offset, b.length), lastWallUs_);
        }
        errno = 0;
        if (!pcap_->flush()) {
            return fail(path, systemReason(errno), ui);
        }
        return true;
    }
    // Written a block at a time: the rows are several times the bytes they show.
    std::string rows;
    for (const CaptureBlock& b : blocks) {
        rows.clear();
        appendCsvRows(rows, b, bytes, times, fileZeroUs_, inFile_);
        if (!writeAll(main_, rows.data(), rows.size())) {
            return fail(path, systemReason(errno), ui);
        }
    }
    if (std::fflush(main_) != 0) {
        return fail(path, systemReason(errno), ui);
    }
    return true;
}

bool CaptureSeries::endFile(Ui& ui) {
    open_ = false;
    const QString path = paths_.back();
    bool ok = true;
    std::string why;
    if (pcap_) {
        ok = pcap_->close();
        why = "libpcap could not write the packets";
        pcap_.reset();
    }
    errno = 0;
    if (main_ != nullptr) {
        // fclose() stands before `&& ok` so that the file is closed even if ok is already false.
        ok = (std::fclose(main_) == 0) && ok;
        main_ = nullptr;
        why = systemReason(errno);
    }
    if (times_ != nullptr) {
        if (std::fclose(times_) != 0 && ok) {
            // Cleared before leaving, since the destructor would close a non-null handle a second
            // time.
            times_ = nullptr;
            return fail(timesPathOf(path), systemReason(errno), ui);
        }
        times_ = nullptr;
    }
    return ok || fail(path, why, ui);
}

// Cuts the unwritten bytes into blocks just as writePortion() does and returns where the last one
// starts. With taken_ at 100 and blocks at 0, 12 and 30 the result is 130. A single block gives
// taken_ itself, so nothing is written yet.
std::uint32_t CaptureSeries::settledEnd(const CaptureBuffer& buffer) const {
    const auto count = static_cast<std::uint32_t>(buffer.bytes().size());
    if (taken_ >= count) {
        return taken_;
    }
    const std::vector<CaptureChunk> chunks = portionChunks(buffer, taken_, count, options_.line);
    const std::span<const std::uint8_t> bytes = buffer.bytes().subspan(taken_, count - taken_);
    const CaptureTimes times(chunks, options_.line, buffer.wallOffsetUs());
    std::vector<DecodedFrame> pieces;
    if (options_.frames != nullptr) {
        pieces = decodeCapture(*options_.frames, bytes);
    }
    const std::vector<CaptureBlock> blocks = captureBlocks(bytes, times, pieces, options_);
    return blocks.empty() ? taken_ : taken_ + blocks.back().offset;
}

bool CaptureSeries::write(const CaptureBuffer& buffer, Ui& ui, Upto upto) {
    if (failed_) {
        return false;
    }
    const auto count = upto == Upto::LastBlock ? settledEnd(buffer)
                                               : static_cast<std::uint32_t>(buffer.bytes().size());
    while (taken_ < count) {
        if (!open_ && !openNext(buffer, ui)) {
            return false;
        }
        const std::uint64_t room = fileBytes_ - inFile_;
        // With fileBytes_ 1000, inFile_ 900, taken_ 50 and count 300, room is 100 and this pass
        // stops at 150; the file is then full and the next pass puts 150 to 300 into a new one.
        // The minimum is taken in 64 bits because room may not fit in 32.
        const auto to = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, taken_ + room));
        if (!writePortion(buffer, taken_, to, ui)) {
            return false;
        }
        inFile_ += to - taken_;
        written_ += to - taken_;
        taken_ = to;
        if (inFile_ == fileBytes_ && !endFile(ui)) {
            return false;
        }
    }
    return true;
}

// Writes no capture bytes itself: what Upto::LastBlock held back must first go out through write()
// with Upto::All.
bool CaptureSeries::close(const CaptureBuffer& buffer, Ui& ui) {
    if (failed_) {
        return false;
    }
    if (paths_.empty() && !openNext(buffer, ui)) {
        return false;
    }
    // When the last file was filled exactly, it is already ended and no empty one is added.
    return !open_ || endFile(ui);
}

}  // namespace tarn
