/*
 * Prepares a pattern from each defined frame that has a header, then scans the capture once from
 * left to right. At each position it looks for a header and then for the end of that frame; a hit
 * becomes a span and the scan resumes behind it. Bytes passed over in between gather into an
 * unmatched run, which is closed before the next frame and at the end, so the spans join without
 * gaps.
 */
#include "monitor/capture_frames.h"

#include <algorithm>
#include <array>
#include <limits>

#include "document/frame_document.h"

namespace tarn {

namespace {

constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

// One frame's header and tail, with the memory of its last tail search, which findTail changes
// during a split.
struct Pattern {
    int record = -1;
    std::string name;
    std::vector<std::uint8_t> header;
    // The tail; kBccMarker stands for any one byte.
    std::vector<std::uint8_t> tail;
    // The tail found by the last search (kNotFound: none up to the end).
    bool scanned = false;
    std::size_t foundAt = kNotFound;
};

// Copies up to the end marker, or the whole list if it has none.
std::vector<std::uint8_t> listBytes(std::span<const std::uint8_t> list) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t b : list) {
        if (b == kListEnd) {
            break;
        }
        out.push_back(b);
    }
    return out;
}

bool matchesAt(std::span<const std::uint8_t> bytes, std::size_t at,
               const std::vector<std::uint8_t>& pattern, bool bccWildcard) {
    // A pattern that would run past the last byte does not match, so a frame cut off there is not
    // recognized by part of its tail.
    if (at + pattern.size() > bytes.size()) {
        return false;
    }
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        // Only tails are compared this way; in a header the marker value must match literally.
        if (bccWildcard && pattern[k] == kBccMarker) {
            continue;
        }
        if (bytes[at + k] != pattern[k]) {
            return false;
        }
    }
    return true;
}

// The first place at or after `from` where the tail of `p` matches. The places asked about
// only grow for each frame, so the answer found last stays right until `from` passes it.
std::size_t findTail(Pattern& p, std::span<const std::uint8_t> bytes, std::size_t from) {
    // If the tail was found at 500 from place 20, a question from 300 gets 500 at once, and one
    // from 501 searches again. A search that found nothing holds for every later place too. This
    // avoids rescanning the rest of the capture for each header.
    if (p.scanned && (p.foundAt == kNotFound || p.foundAt >= from)) {
        return p.foundAt;
    }
    p.scanned = true;
    p.foundAt = kNotFound;
    for (std::size_t at = from; at + p.tail.size() <= bytes.size(); ++at) {
        if (matchesAt(bytes, at, p.tail, true)) {
            p.foundAt = at;
            break;
        }
    }
    return p.foundAt;
}

}  // namespace

std::vector<CaptureSpan> splitFrames(const FrameDocument& doc,
                                     std::span<const std::uint8_t> bytes) {
    std::vector<Pattern> patterns;
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        if (!r.isDefined()) {
            continue;
        }
        Pattern p;
        p.record = i;
        p.name = r.name();
        p.header = listBytes(r.header());
        p.tail = listBytes(r.tail());
        if (!p.header.empty()) {
            patterns.push_back(std::move(p));
        }
    }
    // Longest header first; equal lengths keep the record order.
    std::stable_sort(patterns.begin(), patterns.end(), [](const Pattern& a, const Pattern& b) {
        return a.header.size() > b.header.size();
    });
    // The patterns whose header starts with each byte value.
    std::array<std::vector<Pattern*>, 256> byFirst;
    // The table points into patterns, so that vector must not grow or be sorted again from here
    // on.
    for (Pattern& p : patterns) {
        byFirst[p.header.front()].push_back(&p);
    }
    // The buckets keep the sorted order, so the first match is the longest header. The place must
    // be below bytes.size().
    auto headerAt = [&](std::size_t at) -> Pattern* {
        for (Pattern* p : byFirst[bytes[at]]) {
            if (matchesAt(bytes, at, p->header, false)) {
                return p;
            }
        }
        return nullptr;
    };

    std::vector<CaptureSpan> spans;
    std::size_t unmatchedFrom = 0;
    auto closeUnmatched = [&](std::size_t upTo) {
        // Adjacent frames leave nothing between them, and then no empty span is added.
        if (upTo > unmatchedFrom) {
            spans.push_back({static_cast<std::uint32_t>(unmatchedFrom),
                             static_cast<std::uint32_t>(upTo - unmatchedFrom),
                             -1,
                             {}});
        }
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        Pattern* p = headerAt(at);
        std::size_t end = kNotFound;
        if (p != nullptr) {
            const std::size_t bodyFrom = at + p->header.size();
            if (p->tail.empty()) {
                end = bodyFrom;
                // Starts behind the frame's own header. If 02 is the only header and has no tail,
                // 02 41 42 02 43 splits into 3 and 2 bytes.
                while (end < bytes.size() && headerAt(end) == nullptr) {
                    ++end;
                }
            } else if (std::size_t t = findTail(*p, bytes, bodyFrom); t != kNotFound) {
                end = t + p->tail.size();
            }
        }
        // No header here, or one whose tail does not follow: this byte joins the unmatched run and
        // the next place is tried.
        if (end == kNotFound) {
            ++at;
            continue;
        }
        closeUnmatched(at);
        spans.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at),
                         p->record, p->name});
        // A header has at least one byte, so the scan moves forward with each frame.
        at = end;
        unmatchedFrom = end;
    }
    closeUnmatched(bytes.size());
    return spans;
}

std::string spanLabel(const CaptureSpan& span) {
    return span.matched() ? std::to_string(span.record) + " " + span.name : "no frame";
}

}  // namespace tarn
