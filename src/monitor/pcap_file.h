#pragma once

// Capture files in the pcap format, written and read with libpcap. Packets carry the link
// type DLT_USER0 (147), whose payload Wireshark hands to the dissector generated from the
// frame document; each packet has its own arrival time as a time of day.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarn {

inline constexpr int kPcapLinkType = 147;  // DLT_USER0
// The longest packet written; longer blocks are cut by the exports before they get here.
inline constexpr int kPcapSnapLength = 65535;

// Writes packets to a file opened by the caller, one at a time, so that a long capture can be
// written while it runs. Nothing is buffered beyond the C library's stream.
class PcapWriter {
  public:
    // Takes over `file` (closed by close() or the destructor) and writes the file header;
    // null (and `why`) when libpcap refuses.
    static std::unique_ptr<PcapWriter> open(std::FILE* file, std::string& why);
    ~PcapWriter();
    PcapWriter(const PcapWriter&) = delete;
    PcapWriter& operator=(const PcapWriter&) = delete;

    // One packet that arrived at `wallUs` (microseconds since 1970-01-01 00:00 UTC).
    void add(std::span<const std::uint8_t> packet, std::int64_t wallUs);
    // Hands the packets so far to the file; false when a write failed on the way.
    bool flush();
    // Flushes and closes the file; false when a write failed on the way.
    bool close();

  private:
    struct Handles;
    explicit PcapWriter(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

// A whole pcap file in memory, written by PcapWriter.
class PcapBytes {
  public:
    PcapBytes();
    ~PcapBytes();
    PcapBytes(const PcapBytes&) = delete;
    PcapBytes& operator=(const PcapBytes&) = delete;
    bool ok() const { return writer_ != nullptr; }
    void add(std::span<const std::uint8_t> packet, std::int64_t wallUs);
    // The file's bytes; the writer is closed.
    std::string finish();

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<PcapWriter> writer_;
};

struct PcapPacket {
    std::int64_t wallUs = 0;
    std::vector<std::uint8_t> bytes;

    friend bool operator==(const PcapPacket&, const PcapPacket&) = default;
};

struct PcapRead {
    int linkType = 0;
    std::vector<PcapPacket> packets;
    // Packets cut by the file's snapshot length (their captured bytes only are kept).
    int truncated = 0;
};

// Reads a pcap file; nothing (and `why`, libpcap's words) when it is not one or is damaged.
std::optional<PcapRead> readPcapFile(const std::string& path, std::string& why);

// Whether `head` (a file's first bytes) starts like a pcap file (either byte order, micro- or
// nanosecond time stamps).
bool looksLikePcap(std::span<const std::uint8_t> head);

}  // namespace tarn
