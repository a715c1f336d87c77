#pragma once

// The link port seam: the operations the exchanges need of a serial port, one port for the
// whole program. The results mirror what the exchanges rely on: a handle of -1 while
// closed, one character or none per read, and plain success flags.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarn {

struct LineSettings;

enum class Queue { Transmit = 0, Receive = 1 };

// Error-state bits given by takeError(); 0 when the line had no error since the last call.
inline constexpr int kLineErrorOverrun = 0x01;
inline constexpr int kLineErrorParity = 0x02;
inline constexpr int kLineErrorFrame = 0x04;
inline constexpr int kLineErrorGone = 0x80;  // the device disappeared or failed

// Receive and transmit queue sizes of the link exchanges.
inline constexpr int kLinkReceiveQueue = 1024;
inline constexpr int kLinkTransmitQueue = 512;

class LinkPort {
  public:
    virtual ~LinkPort() = default;

    // Opens "COM1".."COM4" (or a device path, or a device server's tcp:// or rfc2217://
    // address). False on failure; openFailure() then tells which device was tried and why
    // it failed.
    virtual bool open(std::string_view portName, int receiveQueue, int transmitQueue) = 0;
    virtual std::string openFailure() const = 0;
    // Why the line failed after opening (the device is gone); empty while it works.
    virtual std::string lineFailure() const { return {}; }
    // The device the port was last opened on, for messages; empty when unknown.
    virtual std::string deviceName() const { return {}; }
    virtual bool applySettings(const LineSettings& settings) = 0;
    // Why the last applySettings failed, when the port can say more than that it did (a
    // device server that set another value); empty otherwise.
    virtual std::string settingsFailure() const { return {}; }
    virtual bool flush(Queue queue) = 0;
    virtual void writeChar(std::uint8_t c) = 0;
    // Writes the bytes in order with as few system calls as the port allows (one request
    // frame, one call); the bytes on the line are those of writeChar for each.
    virtual void write(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t c : bytes) {
            writeChar(c);
        }
    }
    // Never waits. 1: one character read into `c`; 0: none yet; negative: the device is gone.
    virtual int readChar(std::uint8_t& c) = 0;
    // Never waits. The number of characters read (0 when none), negative when the device is gone.
    virtual int read(std::uint8_t* buffer, int count) = 0;
    // Gives the error-state bits and clears them.
    virtual int takeError() = 0;
    virtual bool raiseDtr() = 0;
    virtual bool dropDtr() = 0;
    virtual bool disableNotifications() = 0;
    // Closes the port; the handle becomes -1. False when the close failed.
    virtual bool close() = 0;
    // -1 while closed.
    virtual std::int16_t handle() const = 0;

    // Waits until a character is readable or `ms` milliseconds have passed, without spinning.
    // True when a character is readable. Returns at once when the device is gone.
    virtual bool waitReadable(int ms) = 0;

    // Handing the port to another thread for a while (the send monitor's window and its
    // reading thread): the thread using the port releases it, then the thread taking over
    // adopts it, or threads take turns with the released port under a lock of their own.
    // Only one thread uses the port at a time. A port bound to no thread does nothing.
    virtual void releaseThread() {}
    virtual void adoptThread() {}

    bool isOpen() const { return handle() != -1; }
};

}  // namespace tarn
