#pragma once

// A capture read in the frames of a frame document, field by field. The frames are looked
// for as their line descriptions (frame_line.h) lay them out, the same description the
// segment editor's strip shows and the generated Wireshark dissector reads with:
//   - a piece starts where the header of a defined frame matches; where several do, the
//     longest header is tried first, then the lower record number;
//   - a frame: every constant and tail byte lies where the layout puts it (arrays and BCC
//     places take any bytes), the first frame tried that fits wins;
//   - a cut frame: it fits as far as the capture goes, and the capture ends inside it;
//   - a near frame: the header matched, but a constant or tail byte differs (or the piece
//     ends before the layout does). It resembles the frame tried that fits longest (the
//     latest first difference), and it ends with the first copy of its tail before another
//     frame's header, looked for within twice the frame's length; without one it takes the
//     frame's length, or less where another frame's header comes first. A near frame is
//     never dropped;
//   - bytes where no header matches form one "no frame" piece per run.
// Frames without a header, or with a slot of a kind no stored record holds, cannot be found.
// The decoder works incrementally: each call reads on from where the last one stopped and
// gives the pieces that more bytes can no longer change, so a live capture is decoded as it
// grows and gives the same pieces as the whole capture decoded at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editing/frame_line.h"

namespace tarn {

class CaptureTimes;
class FrameDocument;

enum class PieceKind { Frame, Near, Cut, NoFrame };

// One piece of the capture: a frame of the document (as it is, near it, or cut off) or a run
// of bytes that fit no frame.
struct DecodedFrame {
    PieceKind kind = PieceKind::NoFrame;
    int record = -1;   // 0..63; -1 for a "no frame" piece
    std::string name;  // the frame's name, Latin-1 as the document holds it
    std::uint16_t txRx = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    // When its first byte began to arrive (CaptureTimes::wallUs); 0 when decoded without times.
    std::int64_t timeUs = 0;
    // A near frame: the first byte that differs from the frame's layout, and the byte the
    // layout has there; none when the piece ends there, before the layout does.
    std::uint32_t nearAt = 0;
    std::optional<std::uint8_t> expected;

    bool matched() const { return kind != PieceKind::NoFrame; }
    std::uint32_t end() const { return offset + length; }
    friend bool operator==(const DecodedFrame&, const DecodedFrame&) = default;
};

enum class FieldKind { Header, Constant, Array, Tail, Bcc, Extra, Response };

// One field of a decoded frame, in the frame's order: the header, each segment, the tail and
// its BCC places, bytes past the layout's end (a near frame only) and the immediate response
// the frame names.
struct DecodedField {
    FieldKind kind = FieldKind::Header;
    int segment = 0;  // 1..8 for a constant or an array
    // "Header", "Constant", "Tail", "Extra bytes", "Immediate response", or the line's label
    // of an array or a BCC place ("SD1 ×3 Convert: 6 bytes"); Latin-1.
    std::string label;
    std::string name;                    // an array's name (Latin-1)
    std::uint32_t offset = 0;            // in the capture
    std::size_t width = 0;               // on the frame's layout
    std::vector<std::uint8_t> bytes;     // what the capture holds there (fewer: the piece ends)
    std::vector<std::uint8_t> expected;  // header, constant and tail: the document's bytes
    // Header, constant and tail: the first byte that differs or is missing.
    std::optional<std::uint32_t> differsAt;
    // A Convert array or an ASCII BCC: the bytes its pairs of hex digits stand for, or the
    // first character that is not a hex digit (`value` is then empty).
    bool hexDigits = false;
    std::vector<std::uint8_t> value;
    std::optional<std::uint32_t> notHexAt;
    // The immediate response: the name the frame gives, and the record of that name (-1: no
    // frame of the document has it).
    std::string response;
    int responseRecord = -1;

    friend bool operator==(const DecodedField&, const DecodedField&) = default;
};

// What a frame's layout fixes, as the decoder matches it: the constant and tail bytes after
// the header (offset in the frame, byte), and the tail from its first byte or BCC place to the
// end (-1 stands for any byte), empty when it holds no fixed byte (a bare BCC would be found
// anywhere).
struct FramePattern {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> fixed;
    std::vector<int> tail;
};

class FrameDecoder {
  public:
    explicit FrameDecoder(const FrameDocument& doc);

    // The frames looked for, in the order they are tried at one place, and their patterns.
    const std::vector<FrameLine>& frames() const { return lines_; }
    const std::vector<FramePattern>& patterns() const { return patterns_; }
    // The defined frames that cannot be found in a capture, and why ("has no header").
    struct Skipped {
        int record = 0;
        std::string name;
        std::string why;
    };
    const std::vector<Skipped>& skipped() const { return skipped_; }
    // The line of record `record`; null when it is not looked for.
    const FrameLine* lineOf(int record) const;

    // Reads on from where the last call stopped. `bytes` is the capture so far (it only grows
    // between calls); `ended`: nothing follows. Gives the settled pieces, in order, their
    // times from `times` when given.
    std::vector<DecodedFrame> advance(std::span<const std::uint8_t> bytes, bool ended,
                                      const CaptureTimes* times = nullptr);
    // Where the next call goes on: every byte before it is in a piece given (or in the run
    // of "no frame" bytes still open).
    std::size_t position() const { return at_; }
    // Starts again from byte 0 (a new capture).
    void restart();

    // The fields of a piece (none for a "no frame" piece). `bytes`: the capture it came from.
    std::vector<DecodedField> fields(const DecodedFrame& piece,
                                     std::span<const std::uint8_t> bytes) const;

  private:
    struct Trial {
        int line = 0;
        std::size_t mismatch = 0;
    };

    bool headerAt(std::span<const std::uint8_t> bytes, std::size_t at) const;
    std::size_t firstMismatch(int line, std::span<const std::uint8_t> bytes, std::size_t at,
                              std::size_t limit) const;
    std::size_t nearEnd(int line, std::span<const std::uint8_t> bytes, std::size_t at) const;
    std::optional<DecodedFrame> choose(std::span<Trial> trials, std::span<const std::uint8_t> bytes,
                                       bool ended) const;
    DecodedFrame piece(PieceKind kind, int line, std::size_t from, std::size_t to) const;

    std::vector<FrameLine> lines_;
    std::vector<FramePattern> patterns_;
    std::vector<Skipped> skipped_;
    // The lines whose header starts with each byte value, in the order they are tried.
    std::array<std::vector<int>, 256> byFirst_;
    // The record of each name a frame names as its immediate response.
    std::vector<std::pair<std::string, int>> recordsByName_;
    std::size_t at_ = 0;
    std::size_t runStart_ = 0;
    bool inRun_ = false;
};

// The whole capture at once.
std::vector<DecodedFrame> decodeCapture(const FrameDocument& doc,
                                        std::span<const std::uint8_t> bytes,
                                        const CaptureTimes* times = nullptr);

// The label a field of a frame's line is decoded under: its segment's label, or "Header",
// "Constant" or "Tail" for the parts around the segments. The dissector labels them alike.
std::string decodedFieldLabel(const LineField& f);

// "frame", "near", "cut off", "no frame".
std::string_view pieceKindName(PieceKind kind);
// How lists and exports label a piece: "3 POLL", "near 3 POLL", "3 POLL (cut off)",
// "no frame". Latin-1, as the frame's name.
std::string pieceLabel(const DecodedFrame& piece);

}  // namespace tarn
