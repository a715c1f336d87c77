#pragma once

// The one decoder of a data response, the module's answer to a block read request: ACK, echo
// letter, continuation flag (hex pair), sequence number (2), block length n (hex pair, lower
// case accepted), n data bytes as hex pairs, BCC (hex pair), EOT. The block receive, the
// maintenance receive loop and the receive monitor's poll all get one; each judges what the
// decoder found by its own rules.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/response.h"

namespace tarn {

struct DataResponse {
    // Continuation flag not zero: more data responses follow.
    bool more = false;
    // The block length n the response announces.
    std::size_t length = 0;
    // The n data bytes. Characters beyond the kept ones read as 0, so the bytes of a response
    // cut short mean nothing at its end; reachesBcc tells.
    std::vector<std::uint8_t> data;
    // The kept characters reach the BCC pair (positions 2n + 8 and 2n + 9), and the place of
    // the EOT after it (2n + 10).
    bool reachesBcc = false;
    bool reachesEot = false;
    // The 8-bit sum of positions 1 to 2n + 7 equals the BCC pair.
    bool bccMatches = false;
};

// Decodes the kept characters of a response whose position 0 is ACK.
DataResponse decodeDataResponse(const ResponseBuffer& response);

}  // namespace tarn
