#include "serial/qserial_link_port.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <QSerialPort>
#include <algorithm>
#include <cerrno>

#include "serial/line_settings.h"

namespace tarn {

namespace {

QSerialPort::Parity toQt(Parity p) {
    switch (p) {
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Mark:
            return QSerialPort::MarkParity;
        case Parity::Space:
            return QSerialPort::SpaceParity;
        case Parity::None:
            break;
    }
    return QSerialPort::NoParity;
}

}  // namespace

QSerialLinkPort::QSerialLinkPort(PortOverrides overrides)
    : overrides_(std::move(overrides)), port_(std::make_unique<QSerialPort>()) {}

QSerialLinkPort::~QSerialLinkPort() {
    close();
}

bool QSerialLinkPort::open(std::string_view portName, int /*receiveQueue*/, int /*transmitQueue*/) {
    // The queue sizes are the system driver's business here; its buffers are larger.
    close();
    path_ = resolvePortDevice(portName, overrides_);
    openFailure_.clear();
    lineFailure_.clear();
    port_->setPortName(QString::fromStdString(path_));
    if (!port_->open(QIODevice::ReadWrite)) {
        openFailure_ = path_ + ": " + port_->errorString().toStdString();
        port_->clearError();
        return false;
    }
    // Qt 6.4 can hand out bytes of earlier traffic right after opening.
    port_->clear(QSerialPort::AllDirections);
    port_->clearError();
    const qintptr fd = port_->handle();
    handle_ = static_cast<std::int16_t>(std::clamp<qintptr>(fd, 0, 32767));
    gone_ = false;
    return true;
}

bool QSerialLinkPort::applySettings(const LineSettings& settings) {
    if (!port_->isOpen()) {
        return false;
    }
    const bool ok =
        port_->setBaudRate(settings.baud) &&
        port_->setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) &&
        port_->setParity(toQt(settings.parity)) &&
        port_->setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->clearError();
    return ok;
}

bool QSerialLinkPort::flush(Queue queue) {
    if (!port_->isOpen()) {
        return false;
    }
    const bool ok =
        port_->clear(queue == Queue::Transmit ? QSerialPort::Output : QSerialPort::Input);
    port_->clearError();
    return ok;
}

void QSerialLinkPort::writeChar(std::uint8_t c) {
    if (!port_->isOpen()) {
        return;
    }
    const char ch = static_cast<char>(c);
    port_->write(&ch, 1);
    // Without an event loop nothing leaves the write buffer unless pushed.
    port_->flush();
    checkError();
}

void QSerialLinkPort::write(std::span<const std::uint8_t> bytes) {
    if (!port_->isOpen() || bytes.empty()) {
        return;
    }
    port_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // One flush hands the whole frame to the driver (more only when the driver takes less).
    while (port_->bytesToWrite() > 0 && port_->flush()) {
    }
    checkError();
}

void QSerialLinkPort::pump(int ms) {
    if (!port_->isOpen()) {
        return;
    }
    port_->waitForReadyRead(ms);
    checkError();
}

void QSerialLinkPort::checkError() {
    if (!port_->isOpen()) {
        return;
    }
    const QSerialPort::SerialPortError error = port_->error();
    if (error == QSerialPort::NoError) {
        return;
    }
    if (error == QSerialPort::TimeoutError) {
        port_->clearError();
        return;
    }
    // Qt 6.4 can report an empty read as an error with a stale errno: the device is gone
    // only when the system says the line has hung up or failed.
    pollfd pfd{static_cast<int>(port_->handle()), POLLIN, 0};
    const bool hungUp = ::poll(&pfd, 1, 0) < 0 || (pfd.revents & (POLLHUP | POLLERR | POLLNVAL));
    const bool fatal = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                       error == QSerialPort::WriteError;
    if (fatal && hungUp) {
        // Qt's own error text can carry the stale errno; say what the system reported.
        const char* why = (pfd.revents & POLLHUP) != 0 ? "the line hung up" : "the device failed";
        lineFailure_ = path_ + ": the device is gone (" + why + ")";
        gone_ = true;
        port_->close();  // releases the device; the handle stays until close()
        return;
    }
    port_->clearError();
}

bool QSerialLinkPort::readyToRead() {
    if (gone_ || !port_->isOpen()) {
        return false;
    }
    if (port_->bytesAvailable() == 0) {
        pump(0);
    }
    return !gone_;
}

int QSerialLinkPort::readChar(std::uint8_t& c) {
    if (!readyToRead()) {
        return -1;
    }
    char ch = 0;
    if (!port_->getChar(&ch)) {
        return 0;
    }
    c = static_cast<std::uint8_t>(ch);
    return 1;
}

int QSerialLinkPort::read(std::uint8_t* buffer, int count) {
    if (!readyToRead()) {
        return -1;
    }
    const qint64 n = port_->read(reinterpret_cast<char*>(buffer), std::max(count, 0));
    return n < 0 ? 0 : static_cast<int>(n);
}

int QSerialLinkPort::takeError() {
    if (gone_) {
        return kLineErrorGone;
    }
    if (port_->isOpen()) {
        checkError();
        if (gone_) {
            return kLineErrorGone;
        }
    }
    return 0;
}

bool QSerialLinkPort::hasModemLines() const {
    int bits = 0;
    return ::ioctl(static_cast<int>(port_->handle()), TIOCMGET, &bits) == 0;
}

bool QSerialLinkPort::setDtr(bool on) {
    if (gone_) {
        return true;  // nothing left to signal to
    }
    if (!port_->isOpen()) {
        return false;
    }
    if (port_->setDataTerminalReady(on)) {
        return true;
    }
    port_->clearError();
    // A pseudo-terminal has no modem lines: DTR counts as done there.
    return !hasModemLines();
}

bool QSerialLinkPort::raiseDtr() {
    return setDtr(true);
}

bool QSerialLinkPort::dropDtr() {
    return setDtr(false);
}

bool QSerialLinkPort::disableNotifications() {
    return handle_ != -1;
}

bool QSerialLinkPort::close() {
    if (port_->isOpen()) {
        port_->close();
    }
    port_->clearError();
    handle_ = -1;
    gone_ = false;
    return true;
}

std::int16_t QSerialLinkPort::handle() const {
    return handle_;
}

bool QSerialLinkPort::waitReadable(int ms) {
    if (gone_ || !port_->isOpen()) {
        return false;
    }
    if (port_->bytesAvailable() > 0) {
        return true;
    }
    pump(ms);
    return !gone_ && port_->bytesAvailable() > 0;
}

}  // namespace tarn
