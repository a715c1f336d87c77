/*
 * Writes and reads pcap captures through libpcap, with times kept as microseconds in one 64-bit
 * number. The writer pairs a handle that has no device behind it with a dumper on the caller's
 * stream, and remembers a failed write until it is asked. The in-memory variant runs the same
 * writer over a memory stream, whose bytes are fetched once by finishing it. Reading loads the
 * whole file into a list of packets, or gives nothing if libpcap reports damage on the way.
 */
#include "monitor/pcap_file.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cstdlib>

namespace tarn {

// Owns both libpcap handles and keeps pcap types out of the header. The dumper is closed first,
// which also closes the stream it was given; the dead handle is separate and needs its own close.
struct PcapWriter::Handles {
    pcap_t* dead = nullptr;
    pcap_dumper_t* dumper = nullptr;
    bool failed = false;

    ~Handles() {
        if (dumper != nullptr) {
            pcap_dump_close(dumper);
        }
        if (dead != nullptr) {
            pcap_close(dead);
        }
    }
};

PcapWriter::PcapWriter(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

PcapWriter::~PcapWriter() = default;

std::unique_ptr<PcapWriter> PcapWriter::open(std::FILE* file, std::string& why) {
    auto h = std::make_unique<Handles>();
    h->dead = pcap_open_dead_with_tstamp_precision(kPcapLinkType, kPcapSnapLength,
                                                   PCAP_TSTAMP_PRECISION_MICRO);
    if (h->dead == nullptr) {
        why = "libpcap cannot write captures of link type 147";
        std::fclose(file);
        return nullptr;
    }
    h->dumper = pcap_dump_fopen(h->dead, file);
    if (h->dumper == nullptr) {
        why = pcap_geterr(h->dead);
        std::fclose(file);
        return nullptr;
    }
    return std::unique_ptr<PcapWriter>(new PcapWriter(std::move(h)));
}

void PcapWriter::add(std::span<const std::uint8_t> packet, std::int64_t wallUs) {
    if (handles_->dumper == nullptr) {
        return;
    }
    pcap_pkthdr header{};
    // Times before 1970 do not occur on a capture; a negative one is kept at 0.
    const std::int64_t us = wallUs < 0 ? 0 : wallUs;
    // Whole seconds and the remainder: 1,500,000 becomes 1 s and 500,000 us.
    header.ts.tv_sec = static_cast<time_t>(us / 1'000'000);
    header.ts.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
    const auto length = static_cast<bpf_u_int32>(
        std::min<std::size_t>(packet.size(), static_cast<std::size_t>(kPcapSnapLength)));
    // Both lengths get the cut size, so a reader does not see a packet shortened here as
    // truncated.
    header.caplen = length;
    header.len = length;
    // pcap_dump() has the signature of a libpcap packet callback, hence the cast of the dumper to
    // u_char*. It returns no status, so the stream's error flag is the way to learn of a failed
    // write.
    pcap_dump(reinterpret_cast<u_char*>(handles_->dumper), &header, packet.data());
    if (std::ferror(pcap_dump_file(handles_->dumper)) != 0) {
        handles_->failed = true;
    }
}

bool PcapWriter::flush() {
    if (handles_->dumper == nullptr) {
        return !handles_->failed;
    }
    if (pcap_dump_flush(handles_->dumper) != 0 ||
        std::ferror(pcap_dump_file(handles_->dumper)) != 0) {
        handles_->failed = true;
    }
    return !handles_->failed;
}

// Flushing first brings write errors out while the stream can still be asked. Clearing the dumper
// keeps the destructor from closing it twice, makes a later add() do nothing and lets a repeated
// close() give the same result.
bool PcapWriter::close() {
    const bool written = flush();
    if (handles_->dumper != nullptr) {
        pcap_dump_close(handles_->dumper);
        handles_->dumper = nullptr;
    }
    return written;
}

PcapBytes::PcapBytes() {
    std::FILE* memory = open_memstream(&data_, &size_);
    if (memory == nullptr) {
        return;
    }
    std::string why;
    writer_ = PcapWriter::open(memory, why);
}

// The writer goes first: closing a memory stream may still update data_, which has to be freed
// with free() and only after that.
PcapBytes::~PcapBytes() {
    writer_.reset();
    std::free(data_);
}

void PcapBytes::add(std::span<const std::uint8_t> packet, std::int64_t wallUs) {
    if (writer_) {
        writer_->add(packet, wallUs);
    }
}

std::string PcapBytes::finish() {
    if (!writer_) {
        return {};
    }
    // Closing the stream makes data_ and size_ final.
    const bool ok = writer_->close();
    writer_.reset();
    return ok && data_ != nullptr ? std::string(data_, size_) : std::string();
}

std::optional<PcapRead> readPcapFile(const std::string& path, std::string& why) {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* p =
        pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_MICRO, error);
    if (p == nullptr) {
        why = error;
        return std::nullopt;
    }
    PcapRead read;
    read.linkType = pcap_datalink(p);
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    int status = 0;
    // 1 means a packet was read; the end of the file and an error both end the loop and are told
    // apart below. The data belongs to libpcap and lasts only until the next call, so it is
    // copied.
    while ((status = pcap_next_ex(p, &header, &data)) == 1) {
        PcapPacket packet;
        packet.wallUs = static_cast<std::int64_t>(header->ts.tv_sec) * 1'000'000 +
                        static_cast<std::int64_t>(header->ts.tv_usec);
        packet.bytes.assign(data, data + header->caplen);
        if (header->caplen < header->len) {
            ++read.truncated;
        }
        read.packets.push_back(std::move(packet));
    }
    if (status == PCAP_ERROR) {
        // The message lives in the handle, so it is copied before the close. Packets read before
        // the damage are discarded.
        why = pcap_geterr(p);
        pcap_close(p);
        return std::nullopt;
    }
    pcap_close(p);
    return read;
}

bool looksLikePcap(std::span<const std::uint8_t> head) {
    if (head.size() < 4) {
        return false;
    }
    // The bytes are put together in little-endian order whatever the host: D4 C3 B2 A1 gives
    // 0xA1B2C3D4.
    const std::uint32_t le =
        head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    return le == 0xA1B2C3D4u || le == 0xD4C3B2A1u || le == 0xA1B23C4Du || le == 0x4D3CB2A1u;
}

}  // namespace tarn
