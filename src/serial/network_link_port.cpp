/*
 * Runs a serial link over a socket. Received bytes go from pump() to take(), through the Telnet
 * codec if there is one, into rx_, where read() consumes them from rxPos_ on. Written bytes go
 * straight to sendRaw(), or are queued in the codec and drained by sendTelnet(). Nothing happens
 * between calls: input is taken in and Telnet answers go out only when a method pumps or sends.
 * When the connection ends, lose() closes the socket and sets gone_, but handle_ stays valid until
 * close(), so buffered bytes can still be read.
 */
#include "serial/network_link_port.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "serial/com_port_control.h"
#include "serial/line_settings.h"
#include "serial/socket_connect.h"

namespace tarn {

namespace {

// At most this much is taken from the connection at a time.
constexpr std::size_t kPumpLimit = 65536;
// At most this much waits unread, as in a serial port's buffer: a line at 38400 baud fills it
// in four minutes, a server that floods the connection in a moment. Beyond it the oldest
// bytes are dropped and an overrun is reported, as a UART does.
constexpr std::size_t kUnreadLimit = 1 << 20;

std::string rawAdvice(const PortAddress& a) {
    return "a port the server serves as raw TCP is opened as tcp://" +
           (a.host.find(':') != std::string::npos ? "[" + a.host + "]" : a.host) + ":" +
           std::to_string(a.port);
}

}  // namespace

NetworkLinkPort::NetworkLinkPort() : NetworkLinkPort(Limits{}) {}

NetworkLinkPort::NetworkLinkPort(Limits limits) : limits_(limits) {}

NetworkLinkPort::~NetworkLinkPort() {
    close();
}

bool NetworkLinkPort::open(std::string_view portName, int receiveQueue, int transmitQueue) {
    return openResolved({std::string(portName), PortSource::Option}, {}, receiveQueue,
                        transmitQueue);
}

bool NetworkLinkPort::openResolved(const ResolvedPort& resolved, std::string_view comName,
                                   int /*receiveQueue*/, int /*transmitQueue*/) {
    // The queue sizes are the system's business here; its socket buffers are larger.
    close();
    // close() leaves the failure texts alone so that they can be read after it; a new open has to
    // clear them itself.
    openFailure_.clear();
    lineFailure_.clear();
    settingsFailure_.clear();
    name_ = resolved.device;
    address_ = resolved.address();
    if (!address_.network()) {
        return failOpen("not a network address (expected tcp://HOST:PORT or rfc2217://HOST:PORT)",
                        resolved, comName);
    }
    if (!address_.problem.empty()) {
        return failOpen(address_.problem, resolved, comName);
    }
    TcpConnection connection = connectTcp(address_, limits_.connectMs);
    if (connection.fd < 0) {
        return failOpen(connection.failure, resolved, comName);
    }
    // From here fd_ owns the socket, so a failed negotiation must go through close(). Its text is
    // kept in a local string until failOpen() stores it.
    fd_ = connection.fd;
    if (address_.kind == PortKind::Rfc2217) {
        std::string failure;
        if (!negotiate(failure)) {
            close();
            return failOpen(failure, resolved, comName);
        }
    }
    // The handle only says that the port is open; socket calls use fd_. Clamping keeps a large
    // descriptor from wrapping to a negative number: 40000 becomes 32767.
    handle_ = static_cast<std::int16_t>(std::clamp(fd_, 0, 32767));
    return true;
}

bool NetworkLinkPort::failOpen(const std::string& what, const ResolvedPort& resolved,
                               std::string_view comName) {
    openFailure_ = name_ + ": " + what;
    if (!comName.empty()) {
        openFailure_ += "\n" + comStandsFor(comName, resolved);
    }
    handle_ = -1;
    return false;
}

// Runs while handle_ is still -1. That keeps take() from treating a protocol error as a lost line,
// so the loop here can word it as an open failure. The deadline is set once and covers the whole
// exchange, however many pieces arrive.
bool NetworkLinkPort::negotiate(std::string& failure) {
    telnet_ = std::make_unique<TelnetCodec>(TelnetCodec::Role::Client);
    telnet_->start();
    sendTelnet();
    const std::string far = hostAndPort(address_);
    const SteadyTime deadline = after(limits_.negotiateMs);
    for (;;) {
        pump();
        // Agreement is tested before loss: a server that agrees and then hangs up counts as
        // opened, and the loss shows up in later calls.
        if (telnet_->comPort() == TelnetCodec::Agreement::Agreed) {
            return true;
        }
        if (gone_) {
            failure = "the connection to " + far + " ended during the Telnet negotiation (" +
                      lineFailure_ + ")";
            // The reason has moved into the open failure; a port that never opened has no line
            // failure to report.
            lineFailure_.clear();
            return false;
        }
        if (!telnet_->error().empty()) {
            failure = "the device server at " + far + " broke the Telnet protocol (" +
                      telnet_->error() + ")";
            return false;
        }
        if (telnet_->comPort() == TelnetCodec::Agreement::Refused) {
            failure = "the device server at " + far + " refused RFC 2217 COM port control; " +
                      rawAdvice(address_);
            return false;
        }
        const int left = msLeft(deadline);
        if (left == 0) {
            failure = "the device server at " + far +
                      " did not take up RFC 2217 COM port control within " +
                      durationText(limits_.negotiateMs) + "; " + rawAdvice(address_);
            return false;
        }
        waitFor(fd_, POLLIN, left);
    }
}

void NetworkLinkPort::pump() {
    if (!usable()) {
        return;
    }
    std::uint8_t buffer[4096];
    std::size_t taken = 0;
    // The limit gives control back to the caller even when the server sends faster than this loop
    // reads.
    while (taken < kPumpLimit) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            // take() can itself lose the connection and set fd_ to -1. The next recv then fails,
            // and lose() ignores that second reason.
            take(buffer, static_cast<std::size_t>(n));
            taken += static_cast<std::size_t>(n);
            continue;
        }
        // Zero bytes means the server ended its side in an orderly way. EAGAIN matches no branch
        // and simply returns: the socket is empty for now.
        if (n == 0) {
            lose("the server closed the connection");
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            lose(std::strerror(errno));
        }
        return;
    }
}

void NetworkLinkPort::take(const std::uint8_t* bytes, std::size_t count) {
    // What was read is dropped from the front once it is most of the buffer.
    if (rxPos_ > 0 && rxPos_ >= rx_.size() / 2) {
        // With 1000 of 1500 bytes read, the other 500 move to the front; with only 100 read
        // nothing moves, so small reads do not shift a large buffer each time.
        rx_.erase(0, rxPos_);
        rxPos_ = 0;
    }
    if (!telnet_) {
        rx_.append(reinterpret_cast<const char*>(bytes), count);
        dropOverrun();
        return;
    }
    telnet_->receive(bytes, count, rx_);
    dropOverrun();
    for (ComPortMessage& m : telnet_->takeComPortMessages()) {
        // Line-state notices come unasked and add up in errors_ until takeError(). Other messages
        // are kept only while applySettings() collects, so answers to purge and DTR requests do
        // not pile up.
        if (m.command == rfc2217::kNotifyLineState + rfc2217::kServerOffset) {
            errors_ |= m.value.empty() ? 0 : rfc2217::lineErrorBits(m.value[0]);
        } else if (collecting_) {
            answers_.push_back(std::move(m));
        }
    }
    // While handle_ is -1 the negotiation is still running, and negotiate() reports the error
    // itself.
    if (!telnet_->error().empty() && handle_ != -1) {
        lose("the server broke the Telnet protocol: " + telnet_->error());
        return;
    }
    sendTelnet();  // the negotiation's answers
}

void NetworkLinkPort::dropOverrun() {
    // Only the read position moves; the skipped bytes are erased by a later take(). With rxPos_ at
    // 0 and 1048676 bytes held, it moves to 100, leaving exactly 1048576 unread.
    if (available() > kUnreadLimit) {
        rxPos_ = rx_.size() - kUnreadLimit;
        errors_ |= kLineErrorOverrun;
    }
}

void NetworkLinkPort::lose(const std::string& reason) {
    // The first reason wins. Later failures on the same connection neither overwrite the text nor
    // close the socket again.
    if (gone_) {
        return;
    }
    gone_ = true;
    lineFailure_ = name_ + ": the device is gone (the connection to " + hostAndPort(address_) +
                   " ended: " + reason + ")";
    // A device server that ends a connection at once (its device in use, say) often says
    // why in a line of text first.
    const std::string_view unread = std::string_view(rx_).substr(rxPos_);
    // Quotes the unread bytes only if they form one line of printable ASCII, 3 to 200 bytes with
    // its CR LF: "Port busy\r\n" is quoted as "Port busy". A second line would put control
    // characters inside and fail the test. The bytes stay in rx_ for read().
    if (unread.size() > 2 && unread.size() <= 200 && unread.ends_with("\r\n") &&
        std::all_of(unread.begin(), unread.end() - 2,
                    [](char c) { return c >= ' ' && c <= '~'; })) {
        lineFailure_ += "; it said \"" + std::string(unread.substr(0, unread.size() - 2)) + "\"";
    }
    // Releases the connection; the handle stays until close().
    ::close(fd_);
    // Without this, close() would close the same number again, which might by then belong to
    // another descriptor.
    fd_ = -1;
}

void NetworkLinkPort::sendRaw(std::string_view bytes) {
    const SteadyTime deadline = after(limits_.writeMs);
    while (!bytes.empty() && usable()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the program. A partial send is normal: if 300 of 500 bytes are taken, the loop goes
        // on with the other 200.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            lose(std::strerror(errno));
            return;
        }
        const int left = msLeft(deadline);
        // The write methods return nothing, so a timeout is made known by losing the line:
        // takeError() then gives kLineErrorGone, and reads give -1 once the buffer is empty. The
        // deadline covers the whole call and is not renewed by progress.
        if (left == 0 || waitFor(fd_, POLLOUT, left) == 0) {
            lose("the server took nothing for " + durationText(limits_.writeMs));
            return;
        }
    }
}

void NetworkLinkPort::sendTelnet() {
    if (telnet_ && telnet_->hasOutgoing()) {
        sendRaw(telnet_->takeOutgoing());
    }
}

bool NetworkLinkPort::applySettings(const LineSettings& settings) {
    settingsFailure_.clear();
    if (handle_ == -1) {
        return false;
    }
    pump();  // a server that ends the connection at once has said so by now
    if (!usable()) {
        settingsFailure_ = lineFailure_;
        return false;
    }
    if (!telnet_) {
        return true;  // the server holds the line settings
    }
    const std::vector<ComPortMessage> requests = rfc2217::settingsRequests(settings);
    // Answers left from an earlier call would satisfy allAnswered() with old values, so they go
    // before the new requests are sent.
    answers_.clear();
    collecting_ = true;
    for (const ComPortMessage& r : requests) {
        telnet_->sendComPort(r.command, r.value);
    }
    sendTelnet();
    // Each request is answered with the value the server set; the last answer per command
    // counts.
    const SteadyTime deadline = after(limits_.answerMs);
    // The pointer is good only until pump() appends to answers_, so it is looked up afresh each
    // time and not kept.
    auto answerTo = [&](const ComPortMessage& r) -> const ComPortMessage* {
        const ComPortMessage* found = nullptr;
        for (const ComPortMessage& a : answers_) {
            if (a.command == r.command + rfc2217::kServerOffset) {
                found = &a;
            }
        }
        return found;
    };
    auto allAnswered = [&] {
        return std::all_of(requests.begin(), requests.end(),
                           [&](const ComPortMessage& r) { return answerTo(r) != nullptr; });
    };
    while (!allAnswered() && usable()) {
        // The server answers in small pieces: acknowledged at once, its next one need not
        // wait for a delayed acknowledgement (some 40 ms each).
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        const int left = msLeft(deadline);
        if (left == 0) {
            break;
        }
        if (waitFor(fd_, POLLIN, left) > 0) {
            pump();
        }
    }
    collecting_ = false;
    // Loss is checked before the answers: a connection that ended fails the call even if every
    // setting was confirmed.
    if (!usable()) {
        settingsFailure_ = lineFailure_;
        return false;
    }
    // Stops at the first setting that is missing or differs. If 38400 was asked for and the server
    // answers 19200, the call fails, though the server may have taken the other settings.
    for (const ComPortMessage& r : requests) {
        const ComPortMessage* a = answerTo(r);
        if (a == nullptr) {
            settingsFailure_ = name_ + ": the device server did not confirm " +
                               rfc2217::describe(r) + " within " + durationText(limits_.answerMs);
            return false;
        }
        if (a->value != r.value) {
            settingsFailure_ = name_ + ": the device server set " + rfc2217::describe(*a) +
                               " where " + rfc2217::describe(r) + " was asked for";
            return false;
        }
    }
    return true;
}

bool NetworkLinkPort::flush(Queue queue) {
    if (handle_ == -1 || !usable()) {
        return false;
    }
    if (queue == Queue::Receive) {
        // Takes in what already waits in the socket, so that it is discarded too and does not turn
        // up as fresh input after the flush.
        pump();
        rx_.clear();
        rxPos_ = 0;
    }
    // What the server still holds for the line, or has taken from it, goes too.
    if (telnet_) {
        const std::uint8_t what =
            queue == Queue::Receive ? rfc2217::kPurgeFromLine : rfc2217::kPurgeToLine;
        telnet_->sendComPort(rfc2217::kPurgeData, std::span(&what, 1));
        sendTelnet();
    }
    // The pump or the purge request may have lost the connection, so success is judged only now.
    // The purge's own answer is not awaited.
    return usable();
}

void NetworkLinkPort::writeChar(std::uint8_t c) {
    write(std::span(&c, 1));
}

void NetworkLinkPort::write(std::span<const std::uint8_t> bytes) {
    if (handle_ == -1 || !usable() || bytes.empty()) {
        return;
    }
    if (!telnet_) {
        sendRaw({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        return;
    }
    telnet_->sendData(bytes);
    sendTelnet();
}

int NetworkLinkPort::readChar(std::uint8_t& c) {
    const int n = read(&c, 1);
    return n > 0 ? 1 : n;
}

// Buffered bytes come first and the socket is asked only when there are none: with 30 bytes held,
// a request for 100 returns 30. For the same reason -1 appears after a loss only once everything
// received has been read.
int NetworkLinkPort::read(std::uint8_t* buffer, int count) {
    if (handle_ == -1) {
        return -1;
    }
    if (available() == 0) {
        pump();
    }
    if (available() == 0) {
        return gone_ ? -1 : 0;
    }
    // Must come before the cast below, which would turn a negative count into a huge size.
    if (count <= 0) {
        return 0;
    }
    const std::size_t n = std::min(available(), static_cast<std::size_t>(count));
    std::memcpy(buffer, rx_.data() + rxPos_, n);
    rxPos_ += n;
    return static_cast<int>(n);
}

int NetworkLinkPort::takeError() {
    if (handle_ == -1) {
        return 0;
    }
    // Line-state notices may still wait in the socket; pumping first lets them count in this
    // result.
    pump();
    // Unlike the error bits, this state is not cleared by asking; it is reported until close().
    if (gone_) {
        return kLineErrorGone;
    }
    const int bits = errors_;
    errors_ = 0;
    return bits;
}

// Needs telnet_, which both callers check. It sends the request without waiting for the server to
// confirm it.
void NetworkLinkPort::control(std::uint8_t value) {
    telnet_->sendComPort(rfc2217::kSetControl, std::span(&value, 1));
    sendTelnet();
}

bool NetworkLinkPort::raiseDtr() {
    // Tested before the handle, though close() resets gone_: a lost line gives true, a closed port
    // false.
    if (gone_) {
        return true;  // nothing left to signal to
    }
    if (handle_ == -1) {
        return false;
    }
    if (telnet_) {
        control(rfc2217::kControlDtrOn);
    }
    return true;  // raw TCP: the server holds the modem lines
}

bool NetworkLinkPort::dropDtr() {
    if (gone_) {
        return true;
    }
    if (handle_ == -1) {
        return false;
    }
    if (telnet_) {
        control(rfc2217::kControlDtrOff);
    }
    return true;
}

// There are no notifications to turn off here; the result only says whether the port is open.
bool NetworkLinkPort::disableNotifications() {
    return handle_ != -1;
}

bool NetworkLinkPort::close() {
    if (fd_ >= 0) {
        // Ours ends first, then the server's: closing with its last bytes unread would reset
        // the connection, and the server might drop what was written last.
        ::shutdown(fd_, SHUT_WR);
        const SteadyTime deadline = after(limits_.closeMs);
        char sink[4096];
        // Reads and discards until the server ends its side, an error occurs or the time is up.
        // The test for left == 0 stops a server that keeps sending from holding the loop past the
        // deadline.
        for (int left = limits_.closeMs; waitFor(fd_, POLLIN, left) > 0; left = msLeft(deadline)) {
            const ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN) || left == 0) {
                break;
            }
        }
        ::close(fd_);
        fd_ = -1;
    }
    // Also reached when lose() has already closed the socket. The name and failure texts are kept,
    // so a caller can still ask what went wrong after closing.
    telnet_.reset();
    rx_.clear();
    rxPos_ = 0;
    gone_ = false;
    errors_ = 0;
    collecting_ = false;
    answers_.clear();
    handle_ = -1;
    return true;
}

bool NetworkLinkPort::waitReadable(int ms) {
    if (handle_ == -1) {
        return false;
    }
    if (available() > 0) {
        return true;
    }
    const SteadyTime deadline = after(ms);
    // A readable socket need not mean data: it may hold only Telnet commands, which leave rx_
    // empty. So each wake-up is pumped and checked, and the wait goes on with the time left. With
    // ms 0 the socket is still looked at once.
    while (usable()) {
        pump();
        if (available() > 0) {
            return true;
        }
        const int left = msLeft(deadline);
        if (left == 0 || !usable() || waitFor(fd_, POLLIN, left) == 0) {
            break;
        }
    }
    return available() > 0;
}

}  // namespace tarn
