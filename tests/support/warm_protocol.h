#pragma once

// What a warm-start client and its server say to each other over their Unix socket. The client
// sends one request: a header, then its working directory, its arguments (the executable's
// path first) and its environment, each ending in a NUL; its standard input, output and error
// travel with the header. The server answers with the process id of the copy it forked (or
// closes the socket without an answer when it cannot run the case: the client then runs the
// executable itself), and, when that copy has ended, its wait status.

#include <cstdint>

namespace tarn::test {

struct WarmRequestHeader {
    std::uint32_t bytes = 0;  // what follows the header
    std::uint32_t args = 0;
    std::uint32_t environment = 0;
};

// A request larger than this is refused (a test's environment is a few kilobytes).
inline constexpr std::uint32_t kWarmRequestLimit = 1u << 20;

}  // namespace tarn::test
