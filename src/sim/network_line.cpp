/*
 * Makes a network connection usable as a plain file descriptor. Opening sets up the port, creates
 * a socket pair and gives one end, with the port, to a bridge whose thread copies bytes both ways;
 * the server polls the other end. While the thread runs, port and bridge end are its own to use.
 * Stopping joins it, and only then are the failure text read and the descriptors closed.
 */
#include "sim/network_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "serial/line_settings.h"
#include "serial/network_link_port.h"

namespace tarn::sim {

// Carries bytes between the connection and the server's end of the socket pair until
// either ends; then it closes its end, so that the server sees the line end.
class NetworkBridge {
  public:
    NetworkBridge(std::unique_ptr<NetworkLinkPort> port, int end)
        : port_(std::move(port)), end_(end) {
        // Must come before the thread starts, as run() begins by adopting the port. Starting the
        // thread here, not in the initializer list, means that stop_ and failure_ are already
        // constructed when run() uses them.
        port_->releaseThread();
        thread_ = std::thread([this] { run(); });
    }
    ~NetworkBridge() {
        stop();
        if (end_ >= 0) {
            ::close(end_);
        }
        port_->close();
    }
    NetworkBridge(const NetworkBridge&) = delete;
    NetworkBridge& operator=(const NetworkBridge&) = delete;

    // Ends the thread (at once when the line has already ended) and says why the connection
    // ended; empty when it had not.
    std::string failure() {
        stop();
        return failure_;
    }

  private:
    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void run() {
        port_->adoptThread();
        std::uint8_t buffer[4096];
        while (!stop_) {
            // Rebuilt each round because the port's descriptor may turn negative; poll would
            // merely skip such an entry, and the loop would never see that the connection is gone.
            pollfd fds[2] = {{end_, POLLIN, 0}, {port_->descriptor(), POLLIN, 0}};
            if (fds[1].fd < 0) {
                break;
            }
            // Nothing wakes this wait when stop_ is set, so the timeout limits an idle thread's
            // delay to about 100 ms. After EINTR both revents are still 0 and the loop goes round
            // again.
            if (::poll(fds, 2, 100) < 0 && errno != EINTR) {
                break;
            }
            if (fds[0].revents != 0) {
                const ssize_t n = ::read(end_, buffer, sizeof buffer);
                if (n <= 0) {
                    break;  // the server closed the line
                }
                port_->write({buffer, static_cast<std::size_t>(n)});
            }
            // Any event counts, since poll also reports hang-ups and errors unasked; the read then
            // shows the end as a negative count, while 0 means nothing more for now.
            if (fds[1].revents != 0) {
                // All the port has taken in, not only what fits one read.
                int n = 0;
                while ((n = port_->read(buffer, sizeof buffer)) > 0 &&
                       writeAll(buffer, static_cast<std::size_t>(n))) {
                }
                if (n < 0) {
                    break;
                }
            }
        }
        if (!stop_) {
            failure_ = port_->lineFailure();
        }
        ::shutdown(end_, SHUT_RDWR);
    }

    bool writeAll(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            // This end stays blocking, as openNetworkLine sets O_NONBLOCK only on the server's, so
            // a full socket buffer makes the write wait instead of fail.
            const ssize_t n = ::write(end_, bytes, count);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            bytes += n;
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::unique_ptr<NetworkLinkPort> port_;
    int end_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::string failure_;
};

bool openNetworkLine(const std::string& name, LineDevice& line, std::string& error) {
    auto port = std::make_unique<NetworkLinkPort>();
    if (!port->open(name, kLinkReceiveQueue, kLinkTransmitQueue)) {
        error = port->openFailure();
        return false;
    }
    LineSettings module;
    module.baud = kLinkBaud;
    if (!port->applySettings(module)) {
        error = port->settingsFailure();
        return false;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    // Filled in only after every step has succeeded; the earlier returns leave `line` untouched.
    line.fd = pair[0];
    line.holdFd = -1;
    line.path = name;
    line.bridge = std::make_shared<NetworkBridge>(std::move(port), pair[1]);
    return true;
}

// Ends the bridge's thread, so call it once serving is over. Lines without a bridge give an empty
// string.
std::string lineFailure(const LineDevice& line) {
    return line.bridge ? line.bridge->failure() : std::string();
}

}  // namespace tarn::sim
