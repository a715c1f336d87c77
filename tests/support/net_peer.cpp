/*
 * Plays the far end of a network serial port on the loopback address, either as plain TCP or as a
 * telnet server with the RFC 2217 port options. A thread accepts one connection at a time, records
 * what arrives and answers as the chosen behaviour says, while the test sends, waits and inspects
 * from its own thread. The mutex guards the connection, the codec and the records. The thread
 * closes connections itself, and a byte in the wake pipe gets it out of poll() for that or for the
 * end.
 */
#include "support/net_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "serial/com_port_control.h"

namespace tarn::test {

namespace {

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// Binding to port 0 lets the kernel choose, and getsockname() tells which port it took. Closing
// the socket frees the port again, so nothing listens there when the caller gets the number.
std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

NetPeer::NetPeer(Mode mode) : NetPeer(mode, Behaviour{}) {}

NetPeer::NetPeer(Mode mode, Behaviour behaviour) : mode_(mode), behaviour_(behaviour) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 4) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        if (listen_ >= 0) {
            ::close(listen_);
        }
        // With -1 here and no thread started, the destructor has nothing to join and passes over
        // this descriptor.
        listen_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
    // Started last, because run() uses the listening socket and the pipe at once.
    thread_ = std::thread([this] { run(); });
}

NetPeer::~NetPeer() {
    // The flag is set before the byte is written, so the woken loop sees it; without the byte,
    // poll() could sleep for up to 1000 ms more. The descriptors are closed only after the join,
    // as the thread still polls them until then.
    stop_ = true;
    if (wake_[1] >= 0) {
        [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    for (int fd : {listen_, conn_, wake_[0], wake_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::string NetPeer::address() const {
    return std::string(mode_ == Mode::Raw ? "tcp" : "rfc2217") +
           "://127.0.0.1:" + std::to_string(port_);
}

void NetPeer::run() {
    while (!stop_) {
        int conn = -1;
        {
            // Only the copy is taken under the lock. Holding it through poll() would block the
            // test's calls for as long as the line is quiet.
            std::lock_guard lock(mutex_);
            conn = conn_;
        }
        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}, {conn, POLLIN, 0}};
        if (::poll(fds, conn >= 0 ? 3 : 2, 1000) < 0 && errno != EINTR) {
            return;
        }
        // The byte has to be read out, or every later poll() would return at once.
        if ((fds[0].revents & POLLIN) != 0) {
            char sink[16];
            [[maybe_unused]] auto n = ::read(wake_[0], sink, sizeof sink);
        }
        if (const int leave = leave_; leave != 0) {
            std::lock_guard lock(mutex_);
            if (conn_ >= 0) {
                // A linger time of zero makes close() send a reset; otherwise the connection ends
                // in the normal way.
                if (leave == 2) {
                    const linger hard{1, 0};
                    ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                }
                ::close(conn_);
                conn_ = -1;
            }
            // Cleared after the close, since goAway() takes the zero as the sign that the
            // connection is gone. The loop then starts over because the polled descriptor is
            // stale.
            leave_ = 0;
            continue;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard lock(mutex_);
                if (conn_ >= 0) {
                    ::close(conn_);
                }
                conn_ = fd;
                ended_ = false;
                refused_ = false;
                // Each connection negotiates afresh. A null codec is how the other methods know to
                // pass bytes through unchanged. The recorded bytes and requests are kept across
                // connections.
                telnet_.reset();
                if (mode_ == Mode::Rfc2217 && !behaviour_.ignoreTelnet) {
                    telnet_ = std::make_unique<TelnetCodec>(TelnetCodec::Role::Server);
                }
                // Counted after the connection and codec are in place: waitConnected() reads the
                // count without the lock.
                ++accepted_;
                continue;
            }
        }
        if (conn >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            std::uint8_t buffer[4096];
            std::lock_guard lock(mutex_);
            if (conn_ != conn) {
                continue;  // goAway() closed it meanwhile
            }
            // The mutex is held here, so the read must not block.
            const ssize_t n = ::recv(conn, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                serve(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                ::close(conn_);
                conn_ = -1;
                // Set only when the port's side closes or the read fails, not when goAway() closes
                // the connection, so ended() reports the other side's leaving.
                ended_ = true;
            }
        }
    }
}

// With the mutex held.
void NetPeer::serve(const std::uint8_t* bytes, std::size_t n) {
    raw_.append(reinterpret_cast<const char*>(bytes), n);
    if (!telnet_) {
        data_.append(reinterpret_cast<const char*>(bytes), n);
        return;
    }
    telnet_->receive(bytes, n, data_);
    if (behaviour_.refuseComPort) {
        // Answers the offer with a refusal instead of the codec's agreement.
        if (telnet_->comPort() == TelnetCodec::Agreement::Agreed && !refused_) {
            refused_ = true;
            // Drops the agreement the codec has queued, so that only the refusal goes out. The
            // comma in it is byte 44, the option's code, and refused_ limits the refusal to one
            // per connection.
            telnet_->takeOutgoing();
            writeAll("\xff\xfe,");  // IAC DONT COM-PORT-OPTION
        }
        return;
    }
    for (const ComPortMessage& m : telnet_->takeComPortMessages()) {
        // Recorded before the decision to answer, so requests() also lists those left without a
        // reply.
        requests_.push_back(m);
        if (!behaviour_.answerSettings || m.command > rfc2217::kSetControl) {
            continue;
        }
        ComPortMessage answer = rfc2217::confirmation(m);
        if (m.command == rfc2217::kSetBaudRate && behaviour_.baudTaken != 0) {
            // Confirms another rate than the one asked for, high byte first: 9600 is 0x2580 and
            // goes out as 00 00 25 80.
            const std::uint32_t b = behaviour_.baudTaken;
            answer.value = {static_cast<std::uint8_t>(b >> 24), static_cast<std::uint8_t>(b >> 16),
                            static_cast<std::uint8_t>(b >> 8), static_cast<std::uint8_t>(b)};
        }
        telnet_->sendComPort(answer.command, answer.value);
    }
    // Holds the negotiation replies as well as the confirmations, so the option is still agreed
    // when settings go unanswered.
    const std::string out = telnet_->takeOutgoing();
    if (!out.empty()) {
        ::send(conn_, out.data(), out.size(), MSG_NOSIGNAL);
    }
}

// Call with the mutex held. send() may take only part of the bytes, so the loop goes on from where
// it stopped. MSG_NOSIGNAL turns a closed far side into an error instead of a SIGPIPE, and such an
// error ends the write without a report.
void NetPeer::writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && conn_ >= 0) {
        const ssize_t n = ::send(conn_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Until the port's side has acknowledged everything sent: then it is readable there.
void NetPeer::waitDelivered() {
    // SIOCOUTQ counts bytes not yet acknowledged, including those already sent. The wait gives up
    // silently after 400 rounds of 5 ms, about 2 seconds, and frees the mutex between rounds so
    // the thread can keep serving.
    for (int i = 0; i < 400; ++i) {
        int unsent = 0;
        {
            std::lock_guard lock(mutex_);
            if (conn_ < 0 || ::ioctl(conn_, SIOCOUTQ, &unsent) != 0) {
                return;
            }
        }
        if (unsent == 0) {
            return;
        }
        sleepMs(5);
    }
}

void NetPeer::send(const std::string& bytes) {
    // Waits before taking the lock, because run() needs the same lock to accept the connection.
    waitConnected();
    {
        std::lock_guard lock(mutex_);
        if (telnet_) {
            telnet_->sendData({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
            writeAll(telnet_->takeOutgoing());
        } else {
            writeAll(bytes);
        }
    }
    waitDelivered();
}

// Goes around the codec even on a telnet connection, so a test can put exact bytes on the wire.
void NetPeer::sendRaw(const std::string& bytes) {
    waitConnected();
    {
        std::lock_guard lock(mutex_);
        writeAll(bytes);
    }
    waitDelivered();
}

void NetPeer::sendComPort(std::uint8_t command, const std::vector<std::uint8_t>& value) {
    waitConnected();
    {
        std::lock_guard lock(mutex_);
        // Without a codec there is nothing to carry the message, and the call does nothing.
        if (!telnet_) {
            return;
        }
        telnet_->sendComPort(command, value);
        writeAll(telnet_->takeOutgoing());
    }
    waitDelivered();
}

void NetPeer::goAway(bool reset) {
    waitConnected();
    // The thread closes it: a socket closed under another thread's poll() stays open until
    // that poll() returns.
    leave_ = reset ? 2 : 1;
    [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
    // Returns once the thread has closed the connection, or after about 2 seconds if it has not.
    for (int i = 0; i < 400 && leave_ != 0; ++i) {
        sleepMs(5);
    }
}

void NetPeer::waitConnected() {
    // The count never goes down, so after the first connection this returns at once, even if that
    // connection has since ended.
    for (int i = 0; i < 400 && accepted_ == 0; ++i) {
        sleepMs(5);
    }
}

// Returns everything received so far, which may be more than `count`, or less once the time is up.
// Nothing is consumed: after reading 3 bytes, a test waiting for 5 more asks for 8.
std::string NetPeer::received(std::size_t count, int ms) {
    for (int waited = 0;; waited += 5) {
        {
            std::lock_guard lock(mutex_);
            if (data_.size() >= count || waited >= ms) {
                return data_;
            }
        }
        sleepMs(5);
    }
}

std::string NetPeer::raw() {
    std::lock_guard lock(mutex_);
    return raw_;
}

std::vector<ComPortMessage> NetPeer::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool NetPeer::ended(int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
        if (ended_) {
            return true;
        }
        sleepMs(5);
    }
    // Read once more after the last sleep; with ms at 0 this is the only look.
    return ended_;
}

}  // namespace tarn::test
