#pragma once

// A LinkPort for tests: it records every byte written and every port operation, and plays
// the module's answers from a script, each character arriving at a chosen virtual time.
// Waiting on it advances the virtual clock to the next arrival (or by the wait's length),
// so a 10000 ms time limit runs in no real time.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "serial/line_settings.h"
#include "serial/link_port.h"
#include "support/virtual_clock.h"

namespace tarn::test {

// Part of an answer: `bytes` arrive `delayMs` after the request frame's last character.
struct ReplyChunk {
    std::uint32_t delayMs = 0;
    std::string bytes;
};
using Reply = std::vector<ReplyChunk>;

// Response texts written with control characters by name, e.g. ack("z7A") = ACK z 7 A EOT.
std::string ack(std::string_view middle);
std::string nak(std::string_view middle);
// A data response: ACK, echo, flag ("11" when `more`), sequence, length, data, BCC, EOT.
std::string dataResponseText(bool more, int sequence, std::span<const std::uint8_t> data,
                             char echo = 'z');
// Upper-case hex pairs of the bytes.
std::string hexText(std::span<const std::uint8_t> data);

// A time-out message as the exchanges show it over a port opened as `device` ("" when the
// port was never opened): `text`, then the device and the reason on a second line.
inline std::string timeOutText(std::string_view device = "",
                               std::string_view text = "Time Out Error.") {
    return std::string(text) + "\n" + (device.empty() ? "" : std::string(device) + ": ") +
           "the module did not answer in time";
}

class ScriptedPort : public LinkPort {
  public:
    explicit ScriptedPort(VirtualClock& clock) : clock_(clock) {}

    // --- script ---
    // The answer to the next request frame not yet answered: all bytes after `delayMs`.
    void answer(std::string_view bytes, std::uint32_t delayMs = 0);
    void answerInParts(Reply reply);
    // The next request frame gets no answer at all.
    void answerNothing();
    // Frames beyond the scripted answers go to this responder (no answer when it gives none).
    std::function<std::optional<Reply>(const std::vector<std::uint8_t>& frame)> responder;
    // Bytes that arrive `delayMs` from now whatever was sent (a line that talks on its own).
    void arrive(std::string_view bytes, std::uint32_t delayMs = 0);
    // Called at the start of every wait, before the clock moves; a test presses Cancel here.
    std::function<void()> onWait;

    // --- failures to inject ---
    bool failOpen = false;
    std::string openFailureText = "/dev/null: No such file or directory";
    bool failApply = false;
    bool failFlushTransmit = false;
    bool failFlushReceive = false;
    bool failDtr = false;
    bool failNotifications = false;
    bool failClose = false;
    bool gone = false;     // the device has disappeared
    // What lineFailure() says while `gone` (a real port says why; empty: it says nothing).
    std::string goneText;
    int pendingError = 0;  // given (and cleared) by the next takeError()

    // --- records ---
    std::vector<std::uint8_t> written;
    std::vector<std::string> log;  // "open COM1 1024 512", "settings", "flush 0", "dtr-", ...
    std::optional<LineSettings> applied;
    int errorReads = 0;
    int waits = 0;
    int writeCalls = 0;      // calls of write(bytes)
    int charWriteCalls = 0;  // calls of writeChar(c) from outside
    int readCalls = 0;       // calls of read() and readChar()
    bool portOpen = false;

    // Request frames written so far, each STX..ETX, and their bodies (without BCC).
    std::vector<std::vector<std::uint8_t>> frames() const;
    std::vector<std::string> bodies() const;
    std::string writtenText() const { return std::string(written.begin(), written.end()); }
    // Characters scripted but not yet read (those still on their way included).
    std::size_t unread() const { return incoming_.size(); }

    // --- LinkPort ---
    bool open(std::string_view portName, int receiveQueue, int transmitQueue) override;
    std::string openFailure() const override { return openFailureText; }
    std::string lineFailure() const override { return gone ? goneText : std::string(); }
    bool applySettings(const LineSettings& settings) override;
    bool flush(Queue queue) override;
    void writeChar(std::uint8_t c) override;
    void write(std::span<const std::uint8_t> bytes) override;
    std::string deviceName() const override { return openedName_; }
    int readChar(std::uint8_t& c) override;
    int read(std::uint8_t* buffer, int count) override;
    int takeError() override;
    bool raiseDtr() override;
    bool dropDtr() override;
    bool disableNotifications() override;
    bool close() override;
    std::int16_t handle() const override { return portOpen ? 3 : -1; }
    bool waitReadable(int ms) override;

  private:
    struct Arrival {
        std::uint32_t at;
        std::uint8_t byte;
    };
    void schedule(const Reply& reply);
    void take(std::uint8_t c);
    bool readyNow() const;
    void noteIdleRead();
    // A port that was opened and closed again reads nothing and waits for nothing, as a real
    // one; one never opened plays its script (most exchange tests never open it).
    bool closedAgain() const { return wasOpened_ && !portOpen; }

    VirtualClock& clock_;
    std::deque<std::optional<Reply>> script_;
    std::deque<Arrival> incoming_;
    std::vector<std::uint8_t> current_;  // the frame being written
    int idleReads_ = 0;
    bool wasOpened_ = false;
    std::string openedName_;
};

}  // namespace tarn::test
