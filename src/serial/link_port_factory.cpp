/*
 * Forwards each port operation to a concrete port that open() picks and creates, so callers keep
 * one object while the kind beneath it can change from one open to the next. Before the first open
 * there is no such port: texts come back empty, reads give -1, takeError() gives 0, and close()
 * succeeds. A failed open leaves the new port in place, because openFailure() takes its text from
 * there.
 */
#include "serial/link_port_factory.h"

#include "serial/network_link_port.h"
#include "serial/qserial_link_port.h"

namespace tarn {

// Both network kinds share one class, which tells them apart by the address it is opened on.
std::unique_ptr<AddressedLinkPort> makeLinkPort(PortKind kind, const PortSetup& setup) {
    switch (kind) {
        case PortKind::Tcp:
        case PortKind::Rfc2217:
            return std::make_unique<NetworkLinkPort>();
        case PortKind::Serial:
            break;
    }
    return std::make_unique<QSerialLinkPort>(setup.overrides, setup.assignments, setup.devices);
}

NamedLinkPort::NamedLinkPort(PortSetup setup) : setup_(std::move(setup)) {}

NamedLinkPort::NamedLinkPort(PortSetup setup, std::string device)
    : setup_(std::move(setup)), device_(std::move(device)) {}

NamedLinkPort::~NamedLinkPort() = default;

bool NamedLinkPort::open(std::string_view asked, int receiveQueue, int transmitQueue) {
    // A device given to the constructor wins: with device_ "/dev/ttyUSB0", a request for "COM1"
    // resolves "/dev/ttyUSB0".
    const std::string_view portName = device_.empty() ? asked : std::string_view(device_);
    const ResolvedPort resolved = setup_.resolveName(portName);
    const PortKind kind = resolved.address().kind;
    if (port_ == nullptr || kind != kind_) {
        if (port_ != nullptr) {
            port_->close();
        }
        port_ = makeLinkPort(kind, setup_);
        kind_ = kind;
    }
    // Only a COM name is passed on; a path or address gives an empty view.
    const std::string_view comName = comPortIndex(portName) >= 0 ? portName : std::string_view();
    return port_->openResolved(resolved, comName, receiveQueue, transmitQueue);
}

std::string NamedLinkPort::openFailure() const {
    return port_ ? port_->openFailure() : std::string();
}

std::string NamedLinkPort::lineFailure() const {
    return port_ ? port_->lineFailure() : std::string();
}

std::string NamedLinkPort::deviceName() const {
    return port_ ? port_->deviceName() : std::string();
}

bool NamedLinkPort::applySettings(const LineSettings& settings) {
    return port_ && port_->applySettings(settings);
}

std::string NamedLinkPort::settingsFailure() const {
    return port_ ? port_->settingsFailure() : std::string();
}

bool NamedLinkPort::flush(Queue queue) {
    return port_ && port_->flush(queue);
}

void NamedLinkPort::writeChar(std::uint8_t c) {
    if (port_) {
        port_->writeChar(c);
    }
}

void NamedLinkPort::write(std::span<const std::uint8_t> bytes) {
    if (port_) {
        port_->write(bytes);
    }
}

int NamedLinkPort::readChar(std::uint8_t& c) {
    // With no port the answer is -1, not 0, since 0 would tell a reading loop to keep waiting.
    return port_ ? port_->readChar(c) : -1;
}

int NamedLinkPort::read(std::uint8_t* buffer, int count) {
    return port_ ? port_->read(buffer, count) : -1;
}

int NamedLinkPort::takeError() {
    return port_ ? port_->takeError() : 0;
}

bool NamedLinkPort::raiseDtr() {
    return port_ && port_->raiseDtr();
}

bool NamedLinkPort::dropDtr() {
    return port_ && port_->dropDtr();
}

bool NamedLinkPort::disableNotifications() {
    return port_ && port_->disableNotifications();
}

bool NamedLinkPort::close() {
    return port_ == nullptr || port_->close();
}

std::int16_t NamedLinkPort::handle() const {
    return port_ ? port_->handle() : std::int16_t{-1};
}

bool NamedLinkPort::waitReadable(int ms) {
    return port_ && port_->waitReadable(ms);
}

void NamedLinkPort::releaseThread() {
    if (port_) {
        port_->releaseThread();
    }
}

void NamedLinkPort::adoptThread() {
    if (port_) {
        port_->adoptThread();
    }
}

}  // namespace tarn
