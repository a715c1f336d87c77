/*
 * Builds request frames and expected answers, and gives the engine tests a fixture that plays the
 * tool's side of the line. A test passes a framed request to send, which feeds the engine and
 * joins whatever it puts out; the block helpers repeat that for data longer than one frame. The
 * engine works on the fixture's own state and fault plan, so a test can prepare either before
 * sending and inspect the state afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/fault_plan.h"
#include "sim/module_state.h"
#include "sim/protocol_engine.h"
#include "sim/sim_hex.h"

namespace tarn::sim::test {

// A request frame as the tool writes it: STX, body, BCC, ETX.
inline std::string req(const std::string& body) {
    // The sum covers the body alone: STX and ETX stay outside it, so body "z10000" gets 6B.
    std::string f(1, kStx);
    f += body;
    appendHex(f, charSum(body));
    f += kEtx;
    return f;
}

// Comparing i - from with n, rather than i with from + n, keeps the default npos from overflowing
// when from is not zero.
inline std::string hexOf(const std::vector<std::uint8_t>& bytes, std::size_t from = 0,
                         std::size_t n = std::string::npos) {
    std::string s;
    for (std::size_t i = from; i < bytes.size() && i - from < n; ++i) {
        appendHex(s, bytes[i]);
    }
    return s;
}

// A data response as the module writes it.
inline std::string dataResponse(std::uint8_t cont, std::uint8_t seq,
                                const std::vector<std::uint8_t>& data) {
    // The length goes out as one byte, so data must not exceed 255 bytes; the tests use blocks of
    // up to 60.
    std::string body = "z";
    appendHex(body, cont);
    appendHex(body, seq);
    appendHex(body, static_cast<std::uint8_t>(data.size()));
    body += hexOf(data);
    std::string out(1, kAck);
    out += body;
    appendHex(out, charSum(body));
    out += kEot;
    return out;
}

inline const std::string kAckZ = std::string("\x06z7A\x04");

class EngineTest : public ::testing::Test {
  protected:
    // Sends one request and gives everything the module answered to it.
    std::string send(const std::string& bytes, std::uint32_t now = 0) {
        engine.receive(bytes, now);
        std::string out;
        for (auto& o : engine.takeOutputs()) {
            out += o.bytes;
            lastReady = o.readyMs;
            // Once set, this stays set for the rest of the test, so later outputs cannot hide a
            // closed line.
            closed = closed || o.closeLine;
        }
        return out;
    }

    // Writes `data` to `area` of `slot` the way the tool's block send does.
    std::vector<std::string> writeBlocks(int slot, const std::string& area,
                                         const std::vector<std::uint8_t>& data) {
        std::vector<std::string> answers;
        std::size_t pos = 0;
        int seq = 0;
        while (pos < data.size()) {
            std::size_t remaining = data.size() - pos;
            // 200 bytes go out as 60, 60, 60 and 20. The first three carry "11" for more to come
            // and the last "00"; a remainder of exactly 60 is already the last block. Empty data
            // sends nothing.
            std::size_t n = std::min<std::size_t>(60, remaining);
            std::string body = "z2" + hexPair(static_cast<std::uint8_t>(slot)) + area +
                               (remaining > 60 ? "11" : "00") +
                               hexPair(static_cast<std::uint8_t>(seq)) +
                               hexPair(static_cast<std::uint8_t>(n)) + hexOf(data, pos, n);
            answers.push_back(send(req(body)));
            // Sequence numbers run from 0 to 99 and are written in hex, so "63" is followed by
            // "00".
            seq = (seq + 1) % 100;
            pos += n;
        }
        return answers;
    }

    // Reads `area` of `slot` the way the tool's block receive does; gives the data, or the
    // answer that ended the read in `failure`.
    std::vector<std::uint8_t> readBlocks(int slot, const std::string& area, std::string* failure,
                                         int* responses = nullptr) {
        std::vector<std::uint8_t> data;
        int seq = 0;
        // The bound ends the loop even if the engine keeps announcing more blocks.
        for (int guard = 0; guard < 1000; ++guard) {
            std::string a = send(req("z4" + hexPair(static_cast<std::uint8_t>(slot)) + area +
                                     hexPair(static_cast<std::uint8_t>(seq)) + "3C"));
            seq = (seq + 1) % 100;
            // The shortest data response has 11 characters: ACK, z, three hex pairs, BCC and EOT.
            // A refusal has 6, so it ends the read here.
            if (a.size() < 11 || a[0] != kAck) {
                if (failure) {
                    *failure = a;
                }
                return data;
            }
            if (responses) {
                ++*responses;
            }
            auto cont = readHex(a, 2);
            auto n = readHex(a, 6);
            for (std::size_t k = 0; k < *n; ++k) {
                data.push_back(*readHex(a, 8 + 2 * k));
            }
            if (*cont == 0) {
                break;
            }
        }
        return data;
    }

    // State and faults must stay above the engine: members are built in declaration order, and the
    // engine is built from both.
    ModuleState state;
    FaultPlan faults;
    ProtocolEngine engine{state, faults};
    std::uint32_t lastReady = 0;
    bool closed = false;
};

}  // namespace tarn::sim::test
