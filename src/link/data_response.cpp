/*
 * Decodes a data response purely by position and rejects nothing itself; the result's flags let
 * each caller judge.
 */
#include "link/data_response.h"

#include "link/link_codec.h"

namespace tarn {

namespace {

// Positions in a data response.
constexpr std::size_t kFlagAt = 2;
constexpr std::size_t kLengthAt = 6;
constexpr std::size_t kDataAt = 8;

}  // namespace

DataResponse decodeDataResponse(const ResponseBuffer& r) {
    DataResponse d;
    d.more = decodeHexPair(r.at(kFlagAt), r.at(kFlagAt + 1)) != 0;
    d.length = decodeLengthPair(r.at(kLengthAt), r.at(kLengthAt + 1));
    d.data.reserve(d.length);
    for (std::size_t k = 0; k < d.length; ++k) {
        d.data.push_back(decodeHexPair(r.at(kDataAt + 2 * k), r.at(kDataAt + 2 * k + 1)));
    }
    // For two data bytes the data fills positions 8 to 11, the BCC 12 and 13 and the EOT 14, so
    // reachesEot needs 15 characters.
    const std::size_t bccAt = kDataAt + 2 * d.length;
    d.reachesBcc = r.size() >= bccAt + 2;
    d.reachesEot = r.size() >= bccAt + 3;
    std::uint8_t sum = 0;
    // Starts at 1 because the ACK is not summed.
    for (std::size_t pos = 1; pos < bccAt; ++pos) {
        sum = static_cast<std::uint8_t>(sum + r.at(pos));
    }
    d.bccMatches = sum == decodeHexPair(r.at(bccAt), r.at(bccAt + 1));
    return d;
}

}  // namespace tarn
