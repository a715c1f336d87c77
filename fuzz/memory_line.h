#pragma once

// The module's end of the line for the exchange fuzz targets: every request frame the tool
// writes goes to a responder (built by the target from its input), whose answer arrives in
// chunks at virtual times. Waits move the virtual clock, so a 10000 ms time limit runs in no
// real time.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/user_seam.h"
#include "serial/clock.h"
#include "serial/link_port.h"

namespace tarn::fuzz {

class FuzzClock : public Clock {
  public:
    std::uint32_t now() override { return time; }
    std::uint32_t time = 0;
};

// Part of an answer: `bytes` arrive `delayMs` after the request frame.
struct Chunk {
    std::uint32_t delayMs = 0;
    std::string bytes;
};

class MemoryLine : public LinkPort {
  public:
    explicit MemoryLine(FuzzClock& clock) : clock_(clock) {}

    // Gets the body of each request frame (between STX and the BCC pair); gives the answer.
    std::function<std::vector<Chunk>(std::string_view body)> responder;
    // The device disappears once this many requests have been written (0: never).
    int goneAfter = 0;
    std::vector<std::string> bodies;

    bool open(std::string_view, int, int) override;
    std::string openFailure() const override { return "memory line"; }
    std::string deviceName() const override { return "memory"; }
    bool applySettings(const LineSettings&) override { return true; }
    bool flush(Queue queue) override;
    void writeChar(std::uint8_t c) override;
    void write(std::span<const std::uint8_t> bytes) override;
    int readChar(std::uint8_t& c) override;
    int read(std::uint8_t* buffer, int count) override;
    int takeError() override { return gone_ ? kLineErrorGone : 0; }
    bool raiseDtr() override { return true; }
    bool dropDtr() override { return true; }
    bool disableNotifications() override { return true; }
    bool close() override;
    std::int16_t handle() const override { return open_ ? 5 : -1; }
    bool waitReadable(int ms) override;

    // The device disappears now (an unplugged adapter).
    void disappear() { gone_ = true; }

  private:
    struct Arrival {
        std::uint32_t at;
        std::uint8_t byte;
    };
    bool arrived() const;

    FuzzClock& clock_;
    std::deque<Arrival> incoming_;
    std::string frame_;
    bool inFrame_ = false;
    bool open_ = false;
    bool gone_ = false;
};

// A Ui that shows nothing and counts the messages; the CPU dialog keeps the mode shown, and
// the working dialog's Cancel is pressed at serve pass `cancelAt` (0: never).
class CountingUi : public Ui {
  public:
    Answer showMessage(std::string_view, std::string_view, Icon, Buttons) override;
    void openWorking(std::string_view, std::string_view, bool& cancelFlag) override;
    void setWorkingRate(int) override {}
    void closeWorking() override { cancelFlag_ = nullptr; }
    void serveMessages() override;
    void keepPainted() override {}
    bool chooseCpu(int&) override { return true; }

    int messages = 0;
    std::string last;  // the text of the last message
    int cancelAt = 0;
    bool cancelled = false;

  private:
    bool* cancelFlag_ = nullptr;
    int serves_ = 0;
};

// Fails the run (abort, so libFuzzer records the input) when `ok` is false.
void require(bool ok, const char* what);

}  // namespace tarn::fuzz
