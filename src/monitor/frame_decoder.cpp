#include "monitor/frame_decoder.h"

#include <algorithm>
#include <limits>

#include "document/frame_document.h"
#include "monitor/capture_times.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The longest tail on the line: eight places, each a BCC of two characters at most.
constexpr std::size_t kMaxTailBytes = 16;

FieldKind fieldKindOf(LineFieldKind kind) {
    switch (kind) {
        case LineFieldKind::Header:
            return FieldKind::Header;
        case LineFieldKind::Constant:
            return FieldKind::Constant;
        case LineFieldKind::Array:
        case LineFieldKind::Unknown:
            return FieldKind::Array;
        case LineFieldKind::Tail:
            return FieldKind::Tail;
        case LineFieldKind::Bcc:
            return FieldKind::Bcc;
    }
    return FieldKind::Array;
}

}  // namespace

FrameDecoder::FrameDecoder(const FrameDocument& doc) {
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        if (!r.isDefined()) {
            continue;
        }
        recordsByName_.emplace_back(r.name(), i);
        FrameLine line = frameLine(r, i);
        if (line.header().empty()) {
            skipped_.push_back({i, line.name, "has no header"});
        } else if (!line.readable()) {
            skipped_.push_back({i, line.name, "holds a segment of a kind no frame file holds"});
        } else {
            lines_.push_back(std::move(line));
        }
    }
    std::stable_sort(lines_.begin(), lines_.end(), [](const FrameLine& a, const FrameLine& b) {
        return a.header().size() > b.header().size();
    });
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        const FrameLine& line = lines_[k];
        FramePattern p;
        bool tailHasByte = false;
        for (const LineField& f : line.fields) {
            if (f.kind == LineFieldKind::Constant || f.kind == LineFieldKind::Tail) {
                for (std::size_t b = 0; b < f.bytes.size(); ++b) {
                    p.fixed.emplace_back(static_cast<std::uint32_t>(f.offset + b), f.bytes[b]);
                }
            }
            if (f.kind == LineFieldKind::Tail) {
                p.tail.insert(p.tail.end(), f.bytes.begin(), f.bytes.end());
                tailHasByte = true;
            } else if (f.kind == LineFieldKind::Bcc) {
                p.tail.insert(p.tail.end(), f.width, -1);
            }
        }
        if (!tailHasByte) {
            p.tail.clear();
        }
        patterns_.push_back(std::move(p));
        byFirst_[line.header().front()].push_back(static_cast<int>(k));
    }
}

const FrameLine* FrameDecoder::lineOf(int record) const {
    for (const FrameLine& line : lines_) {
        if (line.record == record) {
            return &line;
        }
    }
    return nullptr;
}

void FrameDecoder::restart() {
    at_ = 0;
    runStart_ = 0;
    inRun_ = false;
}

bool FrameDecoder::headerAt(std::span<const std::uint8_t> bytes, std::size_t at) const {
    for (int k : byFirst_[bytes[at]]) {
        const std::vector<std::uint8_t>& h = lines_[static_cast<std::size_t>(k)].header();
        if (at + h.size() <= bytes.size() && std::equal(h.begin(), h.end(), bytes.begin() + at)) {
            return true;
        }
    }
    return false;
}

std::size_t FrameDecoder::firstMismatch(int line, std::span<const std::uint8_t> bytes,
                                        std::size_t at, std::size_t limit) const {
    for (const auto& [offset, b] : patterns_[static_cast<std::size_t>(line)].fixed) {
        if (at + offset >= limit) {
            break;
        }
        if (bytes[at + offset] != b) {
            return at + offset;
        }
    }
    return kNone;
}

std::size_t FrameDecoder::nearEnd(int line, std::span<const std::uint8_t> bytes,
                                  std::size_t at) const {
    const FrameLine& l = lines_[static_cast<std::size_t>(line)];
    const std::vector<int>& tail = patterns_[static_cast<std::size_t>(line)].tail;
    const std::size_t n = bytes.size();
    const std::size_t limit = std::min(n, at + 2 * l.length);
    for (std::size_t p = at + l.header().size(); p < limit; ++p) {
        if (headerAt(bytes, p)) {
            return p;
        }
        if (!tail.empty() && p + tail.size() <= n) {
            bool found = true;
            for (std::size_t k = 0; k < tail.size() && found; ++k) {
                found = tail[k] < 0 || bytes[p + k] == tail[k];
            }
            if (found) {
                return p + tail.size();
            }
        }
    }
    return std::min(n, at + l.length);
}

DecodedFrame FrameDecoder::piece(PieceKind kind, int line, std::size_t from, std::size_t to) const {
    DecodedFrame d;
    d.kind = kind;
    d.offset = static_cast<std::uint32_t>(from);
    d.length = static_cast<std::uint32_t>(to - from);
    if (line >= 0) {
        const FrameLine& l = lines_[static_cast<std::size_t>(line)];
        d.record = l.record;
        d.name = l.name;
        d.txRx = l.txRx;
    }
    return d;
}

std::optional<DecodedFrame> FrameDecoder::choose(std::span<Trial> tried,
                                                 std::span<const std::uint8_t> bytes,
                                                 bool ended) const {
    const std::size_t n = bytes.size();
    const std::size_t at = at_;
    bool undecided = false;
    std::size_t longest = 0;
    for (Trial& t : tried) {
        const std::size_t length = lines_[static_cast<std::size_t>(t.line)].length;
        longest = std::max(longest, length);
        t.mismatch = firstMismatch(t.line, bytes, at, std::min(n, at + length));
        if (t.mismatch == kNone && at + length <= n) {
            if (undecided) {
                return std::nullopt;  // a frame tried before it may still fit
            }
            return piece(PieceKind::Frame, t.line, at, at + length);
        }
        if (t.mismatch == kNone && !ended) {
            undecided = true;
        }
    }
    // No frame fits: a near or cut one, once every byte that could change that is in.
    if (!ended && (undecided || n < at + 2 * longest + kMaxTailBytes)) {
        return std::nullopt;
    }
    std::optional<DecodedFrame> best;
    for (const Trial& t : tried) {
        const FrameLine& l = lines_[static_cast<std::size_t>(t.line)];
        DecodedFrame d;
        if (t.mismatch == kNone) {
            // Fits up to the end of the capture, unless another frame's header comes first.
            std::size_t p = at + l.header().size();
            while (p < n && !headerAt(bytes, p)) {
                ++p;
            }
            if (p == n) {
                return piece(PieceKind::Cut, t.line, at, n);
            }
            d = piece(PieceKind::Near, t.line, at, p);
            d.nearAt = static_cast<std::uint32_t>(p);
        } else {
            const std::size_t end = nearEnd(t.line, bytes, at);
            d = piece(PieceKind::Near, t.line, at, end);
            if (t.mismatch < end) {
                d.nearAt = static_cast<std::uint32_t>(t.mismatch);
                for (const auto& [offset, b] : patterns_[static_cast<std::size_t>(t.line)].fixed) {
                    if (at + offset == t.mismatch) {
                        d.expected = b;
                    }
                }
            } else {
                d.nearAt = static_cast<std::uint32_t>(end);
            }
        }
        if (!best || d.nearAt > best->nearAt) {
            best = std::move(d);
        }
    }
    return best;
}

std::vector<DecodedFrame> FrameDecoder::advance(std::span<const std::uint8_t> bytes, bool ended,
                                                const CaptureTimes* times) {
    std::vector<DecodedFrame> out;
    const std::size_t n = bytes.size();
    auto emit = [&](DecodedFrame d) {
        if (times != nullptr) {
            d.timeUs = times->wallUs(d.offset);
        }
        out.push_back(std::move(d));
    };
    auto closeRun = [&](std::size_t upTo) {
        if (inRun_ && upTo > runStart_) {
            emit(piece(PieceKind::NoFrame, -1, runStart_, upTo));
        }
        inRun_ = false;
    };
    std::array<Trial, kRecordCount> trials;
    while (at_ < n) {
        std::size_t count = 0;
        bool waiting = false;
        for (int k : byFirst_[bytes[at_]]) {
            const std::vector<std::uint8_t>& h = lines_[static_cast<std::size_t>(k)].header();
            if (at_ + h.size() > n) {
                // A longer header may still match once its last bytes are in.
                waiting = waiting ||
                          (!ended && std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at_),
                                                bytes.end(), h.begin()));
                continue;
            }
            if (std::equal(h.begin(), h.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at_))) {
                trials[count++] = {k, 0};
            }
        }
        if (waiting) {
            break;
        }
        if (count == 0) {
            if (!inRun_) {
                inRun_ = true;
                runStart_ = at_;
            }
            ++at_;
            continue;
        }
        std::optional<DecodedFrame> d = choose({trials.data(), count}, bytes, ended);
        if (!d) {
            break;
        }
        closeRun(at_);
        at_ = d->end();
        emit(std::move(*d));
    }
    if (ended) {
        closeRun(n);
    }
    return out;
}

std::vector<DecodedField> FrameDecoder::fields(const DecodedFrame& piece,
                                               std::span<const std::uint8_t> bytes) const {
    std::vector<DecodedField> out;
    const FrameLine* line = piece.matched() ? lineOf(piece.record) : nullptr;
    if (line == nullptr) {
        return out;
    }
    const std::size_t end = std::min<std::size_t>(piece.end(), bytes.size());
    for (const LineField& f : line->fields) {
        DecodedField d;
        d.kind = fieldKindOf(f.kind);
        d.segment = f.segment;
        d.label = decodedFieldLabel(f);
        d.name = f.name;
        d.offset = static_cast<std::uint32_t>(piece.offset + f.offset);
        d.width = f.width;
        const std::size_t from = std::min<std::size_t>(d.offset, end);
        const std::size_t to = std::min(end, d.offset + f.width);
        d.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to));
        if (f.fixed()) {
            d.expected = f.bytes;
            for (std::size_t k = 0; k < f.bytes.size(); ++k) {
                if (k >= d.bytes.size() || d.bytes[k] != f.bytes[k]) {
                    d.differsAt = static_cast<std::uint32_t>(d.offset + k);
                    break;
                }
            }
        }
        d.hexDigits = f.hexDigits;
        if (f.hexDigits) {
            for (std::size_t k = 0; k < d.bytes.size(); ++k) {
                if (hexDigitValue(static_cast<char>(d.bytes[k])) < 0) {
                    d.notHexAt = static_cast<std::uint32_t>(d.offset + k);
                    break;
                }
            }
            if (!d.notHexAt) {
                for (std::size_t k = 0; k + 1 < d.bytes.size(); k += 2) {
                    d.value.push_back(static_cast<std::uint8_t>(hexDigitValue(static_cast<char>(d.bytes[k])) * 16 +
                                                                hexDigitValue(static_cast<char>(d.bytes[k + 1]))));
                }
            }
        }
        out.push_back(std::move(d));
    }
    if (end > piece.offset + line->length) {
        DecodedField extra;
        extra.kind = FieldKind::Extra;
        extra.label = "Extra bytes";
        extra.offset = static_cast<std::uint32_t>(piece.offset + line->length);
        extra.bytes.assign(bytes.begin() + extra.offset,
                           bytes.begin() + static_cast<std::ptrdiff_t>(end));
        out.push_back(std::move(extra));
    }
    if (!line->responseName.empty()) {
        DecodedField response;
        response.kind = FieldKind::Response;
        response.label = "Immediate response";
        response.offset = static_cast<std::uint32_t>(end);
        response.response = line->responseName;
        for (const auto& [name, record] : recordsByName_) {
            if (name == line->responseName) {
                response.responseRecord = record;
                break;
            }
        }
        out.push_back(std::move(response));
    }
    return out;
}

std::vector<DecodedFrame> decodeCapture(const FrameDocument& doc,
                                        std::span<const std::uint8_t> bytes,
                                        const CaptureTimes* times) {
    FrameDecoder decoder(doc);
    return decoder.advance(bytes, true, times);
}

std::string decodedFieldLabel(const LineField& f) {
    switch (f.kind) {
        case LineFieldKind::Header:
            return "Header";
        case LineFieldKind::Constant:
            return "Constant";
        case LineFieldKind::Tail:
            return "Tail";
        default:
            return f.label;
    }
}

std::string_view pieceKindName(PieceKind kind) {
    switch (kind) {
        case PieceKind::Frame:
            return "frame";
        case PieceKind::Near:
            return "near";
        case PieceKind::Cut:
            return "cut off";
        case PieceKind::NoFrame:
            return "no frame";
    }
    return "no frame";
}

std::string pieceLabel(const DecodedFrame& piece) {
    const std::string frame = std::to_string(piece.record) + " " + piece.name;
    switch (piece.kind) {
        case PieceKind::Frame:
            return frame;
        case PieceKind::Near:
            return "near " + frame;
        case PieceKind::Cut:
            return frame + " (cut off)";
        case PieceKind::NoFrame:
            break;
    }
    return "no frame";
}

}  // namespace tarn
