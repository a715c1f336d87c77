#pragma once

// The link port over QSerialPort, for real serial devices and pseudo-terminals. It needs no
// event loop: reads and waits go through waitForReadyRead. A device that disappears (an
// adapter unplugged, the far end of a pseudo-terminal closed) makes the port "gone": reads
// report it at once, waits return at once, and the device is released.
//
// A device is opened by its canonical path (symbolic links resolved), so two programs that
// reach it by different names still exclude each other through its one lock file. A stale
// lock file is taken over; every other failure says what is wrong and what to do.

#include <memory>
#include <string>

#include "serial/addressed_link_port.h"
#include "serial/open_failure.h"
#include "serial/port_resolver.h"

class QLockFile;
class QSerialPort;

namespace tarn {

class PortAssignments;

class QSerialLinkPort : public AddressedLinkPort {
  public:
    explicit QSerialLinkPort(PortOverrides overrides = {});
    // COM1..COM4 resolved through the options, the environment and `assignments` at every
    // open (the assignments may change meanwhile); `devices` lists the devices present when
    // one is missing (null: the system's own list).
    QSerialLinkPort(PortOverrides overrides, const PortAssignments* assignments,
                    const SerialDeviceLister* devices = nullptr);
    ~QSerialLinkPort() override;

    bool open(std::string_view portName, int receiveQueue, int transmitQueue) override;
    bool openResolved(const ResolvedPort& resolved, std::string_view comName, int receiveQueue,
                      int transmitQueue) override;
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
    void releaseThread() override;
    void adoptThread() override;

    // The device the last open tried (its canonical path once it was found).
    const std::string& devicePath() const { return path_; }

    // Keeps lock files in `directory` instead of the system's lock directory, the port making
    // its own lock there (tests: no real lock is touched). Empty: the system's.
    void useLockDirectory(std::string directory) { lockDirectory_ = std::move(directory); }

  private:
    bool failOpen(OpenFacts facts);
    // Makes sure no running program holds the device's lock, taking over a stale one; in a
    // lock directory of its own, takes the lock. False with the facts of what is in the way.
    bool claimLock(OpenFacts& facts);
    // Fills in why QSerialPort could not open the device, from the system's own answers.
    void diagnoseOpen(OpenFacts& facts, const std::string& qtReason);
    std::vector<SerialDevice> presentDevices() const;

    // Lets the port read what the device has, waiting at most `ms`; then judges its error state.
    void pump(int ms);
    void checkError();
    // Marks the port gone (and closes it) when the system says the line hung up or failed.
    void markGoneIfHungUp();
    // Before a read that never waits: takes in what the device has when nothing is buffered.
    // False when the device is gone or the port closed.
    bool readyToRead();
    bool hasModemLines() const;
    bool setDtr(bool on);

    PortOverrides overrides_;
    const PortAssignments* assignments_;
    const SerialDeviceLister* devices_;
    std::unique_ptr<QSerialPort> port_;
    std::string lockDirectory_;
    std::unique_ptr<QLockFile> ownLock_;  // the lock made in lockDirectory_ while open
    std::string path_;
    std::string openFailure_;
    std::string lineFailure_;
    std::int16_t handle_ = -1;
    bool gone_ = false;
};

}  // namespace tarn
