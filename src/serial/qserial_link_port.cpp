#include "serial/qserial_link_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <QLockFile>
#include <QSerialPort>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "serial/device_holders.h"
#include "serial/line_settings.h"
#include "serial/port_assignments.h"
#include "serial/port_lock.h"
#include "serial/system_serial_devices.h"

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
    : QSerialLinkPort(std::move(overrides), nullptr, nullptr) {}

QSerialLinkPort::QSerialLinkPort(PortOverrides overrides, const PortAssignments* assignments,
                                 const SerialDeviceLister* devices)
    : overrides_(std::move(overrides)),
      assignments_(assignments),
      devices_(devices),
      port_(std::make_unique<QSerialPort>()) {}

QSerialLinkPort::~QSerialLinkPort() {
    close();
}

bool QSerialLinkPort::open(std::string_view portName, int receiveQueue, int transmitQueue) {
    const bool comName = comPortIndex(portName) >= 0;
    const ResolvedPort resolved =
        resolvePortName(portName, overrides_,
                        comName && assignments_ != nullptr ? assignments_->load() : SavedPorts{});
    return openResolved(resolved, comName ? portName : std::string_view(), receiveQueue,
                        transmitQueue);
}

bool QSerialLinkPort::openResolved(const ResolvedPort& resolved, std::string_view comName,
                                   int /*receiveQueue*/, int /*transmitQueue*/) {
    // The queue sizes are the system driver's business here; its buffers are larger.
    close();
    openFailure_.clear();
    lineFailure_.clear();
    OpenFacts facts;
    facts.path = resolved.device;
    facts.source = resolved.source;
    facts.comName = std::string(comName);
    int error = 0;
    facts.device = canonicalDevicePath(resolved.device, error);
    path_ = facts.device.empty() ? resolved.device : facts.device;
    if (facts.device.empty()) {
        facts.problem = OpenProblem::Missing;
        facts.reason = std::strerror(error);
        facts.present = presentDevices();
        return failOpen(std::move(facts));
    }

    if (!claimLock(facts)) {
        return failOpen(std::move(facts));
    }

    port_->setPortName(QString::fromStdString(facts.device));
    if (!port_->open(QIODevice::ReadWrite)) {
        const std::string qtReason = port_->errorString().toStdString();
        port_->clearError();
        diagnoseOpen(facts, qtReason);
        ownLock_.reset();
        return failOpen(std::move(facts));
    }
    // Qt 6.4 can hand out bytes of earlier traffic right after opening.
    port_->clear(QSerialPort::AllDirections);
    port_->clearError();
    const qintptr fd = port_->handle();
    handle_ = static_cast<std::int16_t>(std::clamp<qintptr>(fd, 0, 32767));
    gone_ = false;
    return true;
}

namespace {

void heldBy(OpenFacts& facts, const PortLock& lock) {
    if (lock.state == PortLock::State::NotALock) {
        facts.problem = OpenProblem::NotALock;
        facts.lockFile = lock.file;
        facts.staleReason = lock.staleReason;
        return;
    }
    facts.problem = OpenProblem::Busy;
    facts.holderPid = lock.pid;
    facts.holderName = lock.host.empty() ? lock.program : lock.program + " on " + lock.host;
    facts.lockFile = lock.file;
}

}  // namespace

bool QSerialLinkPort::claimLock(OpenFacts& facts) {
    const PortLock lock = inspectPortLock(facts.device, lockDirectory_);
    if (lock.state == PortLock::State::Held || lock.state == PortLock::State::NotALock) {
        heldBy(facts, lock);
        return false;
    }
    if (lock.state == PortLock::State::Stale) {
        const TakeOverResult taken = takeOverStaleLock(lock);
        if (taken.outcome == TakeOver::HeldNow) {
            heldBy(facts, taken.holder);
            return false;
        }
        if (taken.outcome == TakeOver::Failed) {
            facts.problem = OpenProblem::LockBlocked;
            facts.lockFile = lock.file;
            facts.staleReason = lock.staleReason;
            facts.removeFailure = taken.why;
            return false;
        }
    }
    if (lockDirectory_.empty()) {
        return true;  // QSerialPort makes the lock as it opens the device
    }
    // A lock directory of its own: the lock is made here, as QSerialPort makes its own.
    ownLock_ = std::make_unique<QLockFile>(
        QString::fromStdString(portLockPath(facts.device, lockDirectory_)));
    if (ownLock_->tryLock(0)) {
        return true;
    }
    ownLock_.reset();
    heldBy(facts, inspectPortLock(facts.device, lockDirectory_));
    return false;
}

bool QSerialLinkPort::failOpen(OpenFacts facts) {
    openFailure_ = describeOpenFailure(facts);
    handle_ = -1;
    return false;
}

void QSerialLinkPort::diagnoseOpen(OpenFacts& facts, const std::string& qtReason) {
    // Another program may have locked it since the lock was looked at.
    const PortLock lock = inspectPortLock(facts.device);
    if (lock.state == PortLock::State::Held || lock.state == PortLock::State::NotALock) {
        heldBy(facts, lock);
        return;
    }
    // QSerialPort's error kinds lump several causes together: ask the system directly.
    const int fd = ::open(facts.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        facts.problem = OpenProblem::Other;
        facts.reason = qtReason;
        return;
    }
    facts.reason = std::strerror(error);
    switch (error) {
        case EACCES:
        case EPERM:
            facts.problem = OpenProblem::Permission;
            facts.permission = permissionFacts(facts.device);
            break;
        case EBUSY: {
            facts.problem = OpenProblem::Busy;
            SerialDevice seen;
            findHolder(facts.device, seen);
            facts.holderPid = seen.holderPid;
            facts.holderName = seen.holderName;
            break;
        }
        case ENOENT:
        case ENODEV:
        case ENXIO:
            facts.problem = OpenProblem::Missing;
            facts.present = presentDevices();
            break;
        case EIO:
            facts.problem = OpenProblem::NoHardware;
            facts.present = presentDevices();
            break;
        default:
            facts.problem = OpenProblem::Other;
            break;
    }
}

std::vector<SerialDevice> QSerialLinkPort::presentDevices() const {
    if (devices_ != nullptr) {
        return devices_->list();
    }
    return SystemSerialDevices().list();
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
    const bool fatal = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                       error == QSerialPort::WriteError;
    if (fatal) {
        markGoneIfHungUp();
        if (gone_) {
            return;
        }
    }
    port_->clearError();
}

void QSerialLinkPort::markGoneIfHungUp() {
    pollfd pfd{static_cast<int>(port_->handle()), POLLIN, 0};
    // A signal (a stop signal, which the capture sees on its next pass) interrupts even a poll
    // that does not wait: it says nothing about the line, so the line is asked again.
    int ready = 0;
    do {
        ready = ::poll(&pfd, 1, 0);
    } while (ready < 0 && errno == EINTR);
    const bool hungUp = ready < 0 || (pfd.revents & (POLLHUP | POLLERR | POLLNVAL));
    if (!hungUp) {
        return;
    }
    // Qt's own error text can carry a stale errno; say what the system reported.
    const char* why = (pfd.revents & POLLHUP) != 0 ? "the line hung up" : "the device failed";
    lineFailure_ = path_ + ": the device is gone (" + why + ")";
    gone_ = true;
    port_->close();  // releases the device; the handle stays until close()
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
    if (gone_ || !port_->isOpen()) {
        return -1;
    }
    if (count <= 0) {
        return 0;
    }
    // What Qt has already taken from the driver is older than what is still there.
    if (port_->bytesAvailable() > 0) {
        const qint64 n = port_->read(reinterpret_cast<char*>(buffer), count);
        return n < 0 ? 0 : static_cast<int>(n);
    }
    // Straight from the driver: one system call, where Qt's own read would poll first and copy
    // through its buffer (the send monitor reads about 60 times a second for hours).
    const ssize_t n = ::read(static_cast<int>(port_->handle()), buffer, count);
    if (n > 0) {
        return static_cast<int>(n);
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return 0;
    }
    // Nothing (the line is set to return at once when it has nothing) or a failed read: the
    // device is gone only when the system says the line has hung up or failed.
    markGoneIfHungUp();
    return gone_ ? -1 : 0;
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
    ownLock_.reset();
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

// QSerialPort is a QObject: its notifiers belong to one thread's event loop. Released, it
// belongs to none; the next thread pulls it over (Qt allows pulling only an object that
// belongs to no thread). Reads and waits never need those notifiers.
void QSerialLinkPort::releaseThread() {
    port_->moveToThread(nullptr);
}

void QSerialLinkPort::adoptThread() {
    port_->moveToThread(QThread::currentThread());
}

}  // namespace tarn
