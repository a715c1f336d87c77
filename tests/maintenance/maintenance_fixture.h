#pragma once

// A link over a scripted port and a virtual clock, and the module's answers as text.

#include <cstdint>
#include <string>
#include <vector>

#include "link/link_codec.h"
#include "link/link_context.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"

namespace tarn::test {

inline std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    for (std::uint8_t b : bytes) {
        auto p = encodeHexPair(b);
        s.append(p.begin(), p.end());
    }
    return s;
}

// ACK 'z' flag sequence length data BCC EOT, with a correct BCC unless told otherwise.
inline std::string dataResponse(bool more, int sequence, const std::vector<std::uint8_t>& data,
                                int bccDelta = 0) {
    std::vector<std::uint8_t> fields{more ? std::uint8_t{1} : std::uint8_t{0},
                                     static_cast<std::uint8_t>(sequence),
                                     static_cast<std::uint8_t>(data.size())};
    std::string body = "z" + hexOf(fields) + hexOf(data);
    auto bcc = encodeHexPair(static_cast<std::uint8_t>(linkBcc(body) + bccDelta));
    return std::string("\x06") + body + bcc[0] + bcc[1] + "\x04";
}

inline const std::string kAckZ = ack("z7A");

class MaintenanceLink : public ::testing::Test {
  protected:
    // Every frame not answered by the script is acknowledged.
    void ackEverything() {
        port.responder = [](const std::vector<std::uint8_t>&) -> std::optional<Reply> {
            return Reply{{0, kAckZ}};
        };
    }
    std::vector<std::uint8_t> counting(std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            v[i] = static_cast<std::uint8_t>(i);
        }
        return v;
    }

    VirtualClock clock{1000};
    ScriptedPort port{clock};
    RecordingUi ui;
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};
};

}  // namespace tarn::test
