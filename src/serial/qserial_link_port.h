#pragma once

// The link port over QSerialPort, for real serial devices and pseudo-terminals. It needs no
// event loop: reads and waits go through waitForReadyRead. A device that disappears (an
// adapter unplugged, the far end of a pseudo-terminal closed) makes the port "gone": reads
// report it at once, waits return at once, and the device is released.

#include <memory>
#include <string>

#include "serial/link_port.h"
#include "serial/port_resolver.h"

class QSerialPort;

namespace tarn {

class QSerialLinkPort : public LinkPort {
  public:
    explicit QSerialLinkPort(PortOverrides overrides = {});
    ~QSerialLinkPort() override;

    bool open(std::string_view portName, int receiveQueue, int transmitQueue) override;
    std::string openFailure() const override { return openFailure_; }
    std::string lineFailure() const override { return lineFailure_; }
    bool applySettings(const LineSettings& settings) override;
    bool flush(Queue queue) override;
    void writeChar(std::uint8_t c) override;
    void write(std::span<const std::uint8_t> bytes) override;
    std::string deviceName() const override { return path_; }
    int readChar(std::uint8_t& c) override;
    int read(std::uint8_t* buffer, int count) override;
    int takeError() override;
    bool raiseDtr() override;
    bool dropDtr() override;
    bool disableNotifications() override;
    bool close() override;
    std::int16_t handle() const override;
    bool waitReadable(int ms) override;

    // The device the last open tried.
    const std::string& devicePath() const { return path_; }

  private:
    // Lets the port read what the device has, waiting at most `ms`; then judges its error state.
    void pump(int ms);
    void checkError();
    // Before a read that never waits: takes in what the device has when nothing is buffered.
    // False when the device is gone or the port closed.
    bool readyToRead();
    bool hasModemLines() const;
    bool setDtr(bool on);

    PortOverrides overrides_;
    std::unique_ptr<QSerialPort> port_;
    std::string path_;
    std::string openFailure_;
    std::string lineFailure_;
    std::int16_t handle_ = -1;
    bool gone_ = false;
};

}  // namespace tarn
