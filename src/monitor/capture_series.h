#pragma once

// A capture written while it runs into a numbered series of files: "cap.pcap" gives
// "cap-001.pcap", "cap-002.pcap", … (a raw capture's times beside each, "cap-001.bin.times").
// Each file holds the next `fileBytes` bytes of the capture (the last one what is left) and is
// complete on its own: its own heading (the pcap file header, the CSV heading, the times
// file's lines), offsets and CSV times counted from its own first byte, times of day as the
// capture's. A stored chunk cut by a file's end goes on in the next file; the first part ends
// at the estimated end of its last byte.
//
// The capture buffer is handed over from time to time (its finished blocks, so that the files
// grow while the capture runs, and all of it); once written whole, the caller may empty it
// (bufferEmptied()) and store on, so a capture of hours needs no more memory than the buffer.
// A file ends the moment it is full; the next is opened when the next byte comes.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "monitor/capture_export.h"

namespace tarn {

class CaptureBuffer;
class PcapWriter;
class Ui;

class CaptureSeries {
  public:
    // `format` raw, csv or pcap (a hex dump counts its blocks in its first line: it cannot be
    // written in parts).
    CaptureSeries(QString path, CaptureFormat format, ExportOptions options,
                  std::uint64_t fileBytes);
    ~CaptureSeries();
    CaptureSeries(const CaptureSeries&) = delete;
    CaptureSeries& operator=(const CaptureSeries&) = delete;

    static bool writesInParts(CaptureFormat format) { return format != CaptureFormat::HexDump; }
    // The `number`th file (from 1) of the series named by `path`: "-NNN" before its extension.
    static QString memberPath(const QString& path, int number);

    // Writes the bytes of `buffer` not written yet (All), or those before the last block they
    // make (LastBlock: that one may still grow, so a packet is not cut while the capture runs);
    // false after the message (the file and the system's reason) when a file could not be
    // written: the series is then closed.
    enum class Upto { All, LastBlock };
    bool write(const CaptureBuffer& buffer, Ui& ui, Upto upto = Upto::All);
    // The buffer was emptied after write(): its next bytes are the capture's next.
    void bufferEmptied() { taken_ = 0; }
    // Ends the current file (or, when the capture had no byte, writes the first file empty);
    // false after the message when it could not be completed.
    bool close(const CaptureBuffer& buffer, Ui& ui);

    // The files begun so far, in order.
    const std::vector<QString>& paths() const { return paths_; }
    std::uint64_t bytesWritten() const { return written_; }

  private:
    std::uint32_t settledEnd(const CaptureBuffer& buffer) const;
    bool openNext(const CaptureBuffer& buffer, Ui& ui);
    bool writePortion(const CaptureBuffer& buffer, std::uint32_t from, std::uint32_t to, Ui& ui);
    bool fail(const QString& path, const std::string& why, Ui& ui);
    bool endFile(Ui& ui);

    QString path_;
    CaptureFormat format_;
    ExportOptions options_;
    std::uint64_t fileBytes_;
    std::vector<QString> paths_;
    std::uint64_t written_ = 0;
    std::uint32_t taken_ = 0;      // bytes of the buffer written
    std::uint64_t inFile_ = 0;     // capture bytes in the current file
    double fileZeroUs_ = 0;        // the current file's first byte, in the chunks' clock
    std::int64_t lastWallUs_ = 0;  // the last packet's time
    std::FILE* main_ = nullptr;    // raw and CSV
    std::FILE* times_ = nullptr;   // raw: the times file
    std::unique_ptr<PcapWriter> pcap_;
    bool open_ = false;
    bool failed_ = false;
};

}  // namespace tarn
