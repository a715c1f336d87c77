// The link through Debian's ser2net, a serial device server, started here on 127.0.0.1 with
// a configuration of its own, serving a tarn-sim pseudo-terminal: write, read, verify and the
// send monitor over tcp:// and rfc2217://, and the server's port set as the tool asked over
// RFC 2217 (read back from the pseudo-terminal itself). ser2net's own line settings are
// 9600 baud, 7 data bits, even parity, 2 stop bits, so that the tool's can be told apart.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <fstream>
#include <sstream>

#include "e2e/monitor_e2e.h"
#include "e2e/tool_fixture.h"
#include "link/connection.h"
#include "link/link_context.h"
#include "serial/clock.h"
#include "serial/link_port_factory.h"
#include "support/recording_ui.h"

namespace tarn::e2e {
namespace {

QString ser2netPath() {
    const QString found =
        QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin", "/sbin"});
    return found.isEmpty() ? QStandardPaths::findExecutable("ser2net") : found;
}

// A port on 127.0.0.1 that nothing listens on now.
quint16 freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Whether something listens on 127.0.0.1:port (without connecting: a connection would make
// ser2net open the device).
bool listening(quint16 port) {
    std::ifstream tcp("/proc/net/tcp");
    const std::string local =
        QString("0100007F:%1").arg(port, 4, 16, QChar('0')).toUpper().toStdString();
    std::string line;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        if (fields >> slot >> address >> remote >> state && address == local && state == "0A") {
            return true;
        }
    }
    return false;
}

// What a pseudo-terminal keeps of the line settings: its speed and stop bits. (Linux keeps a
// pseudo-terminal at 8 data bits without parity whatever is asked; those two are checked
// through the server's confirmations, which the port insists on.)
struct LineState {
    speed_t speed = 0;
    int stopBits = 0;

    friend bool operator==(const LineState&, const LineState&) = default;
};

void PrintTo(const LineState& s, std::ostream* os) {
    *os << "{speed code " << s.speed << ", " << s.stopBits << " stop bits}";
}

LineState lineState(const QString& device) {
    LineState s;
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
        s.speed = ::cfgetospeed(&t);
        s.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 1;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return s;
}

const LineState kServersOwn{B9600, 2};
const LineState kLink{B38400, 1};

// ser2net serving one device on one port, as raw TCP or with RFC 2217; stopped when
// destroyed.
class Ser2net {
  public:
    Ser2net(const QString& dir, const QString& device, bool telnet) : device_(device) {
        port_ = freePort();
        const QString config = dir + "/ser2net.yaml";
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            return;
        }
        f.write(QString("%YAML 1.1\n---\n"
                        "connection: &tarn\n"
                        "  accepter: %1tcp,127.0.0.1,%2\n"
                        "  connector: serialdev,%3,9600e72,local\n")
                    .arg(telnet ? "telnet(rfc2217)," : "")
                    .arg(port_)
                    .arg(device)
                    .toUtf8());
        f.close();
        address_ = QString("%1://127.0.0.1:%2").arg(telnet ? "rfc2217" : "tcp").arg(port_);
        // -n: in the foreground; -u: no lock files (the pseudo-terminal is this test's own).
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start(ser2netPath(), {"-n", "-u", "-c", config, "-P", dir + "/ser2net.pid"});
        proc_.waitForStarted(5000);
        for (int i = 0; i < 500 && proc_.state() != QProcess::NotRunning && !listening(port_);
             ++i) {
            QThread::msleep(10);
        }
    }
    ~Ser2net() {
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(2000);
        }
    }

    bool started() const { return proc_.state() == QProcess::Running && listening(port_); }
    const QString& address() const { return address_; }
    QString log() { return QString::fromLocal8Bit(proc_.readAll()); }

    // Until the server has let the device go after the last connection (a connection that
    // comes earlier is told "Port's device already in use").
    void waitForDeviceFree() {
        const QString fds = QString("/proc/%1/fd").arg(proc_.processId());
        for (int i = 0; i < 300; ++i) {
            bool held = false;
            for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
                held = held || fd.symLinkTarget() == device_;
            }
            if (!held) {
                return;
            }
            QThread::msleep(10);
        }
    }

  private:
    QString device_;
    quint16 port_ = 0;
    QString address_;
    QProcess proc_;
};

class DeviceServerTest : public ToolTest, public ::testing::WithParamInterface<bool> {
  protected:
    bool telnet() const { return GetParam(); }

    void start(QStringList simArgs = {}) {
        if (ser2netPath().isEmpty()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/install-deps.sh installs it)";
        }
        startSim(simArgs);
        server = std::make_unique<Ser2net>(dir.path(), sim->device(), telnet());
        ASSERT_TRUE(server->started()) << server->log().toStdString();
    }

    // tarn-frame through the server, questions answered yes.
    ToolResult over(QStringList args) {
        server->waitForDeviceFree();
        args << "--device" << server->address() << "--yes";
        return runTool(args, dir.path());
    }

    std::unique_ptr<Ser2net> server;
};

TEST_P(DeviceServerTest, WriteReadAndVerifyThroughTheServer) {
    start();
    ASSERT_FALSE(IsSkipped());
    ASSERT_EQ(runTool({"new", path("doc.frm"), "--sample"}, dir.path()).exitCode, 0);
    const QByteArray doc = fileBytes(path("doc.frm"));

    ToolResult w = over({"write", path("doc.frm"), "--slot", "5", "--what", "all"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Transfer Frame Data: Completed.")) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Disconnect: Disconnection is completed.")) << w.err;

    ToolResult r =
        over({"read", path("back.frm"), "--slot", "5", "--side", "232", "--what", "all"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QByteArray back = fileBytes(path("back.frm"));
    ASSERT_EQ(back.size(), 24100);
    EXPECT_EQ(back.mid(2, 30), doc.mid(2, 30)) << "basic-parameter block differs";

    ToolResult v = over({"verify", path("doc.frm"), "--slot", "5"});
    EXPECT_EQ(v.exitCode, 0) << v.err << v.out;

    // The module holds what was written.
    const sim::ModuleState state = stopSim();
    EXPECT_FALSE(state.slot[5].sides[0].image.empty());
}

TEST_P(DeviceServerTest, SendMonitorCapturesTheStreamWithTheLineItAskedFor) {
    start({"--stream=20"});
    ASSERT_FALSE(IsSkipped());
    QProcess monitor;
    monitor.setWorkingDirectory(dir.path());
    server->waitForDeviceFree();
    monitor.start(toolPath(), {"monitor", "send", "--device", server->address(), "--baud", "19200",
                               "--data", "7", "--parity", "odd", "--stop", "2", "--seconds", "1.5",
                               "-o", path("tx.bin")});
    // While it captures: over RFC 2217 the server's port took the monitor's settings; raw
    // TCP leaves the server's own.
    const LineState expected = telnet() ? LineState{B19200, 2} : kServersOwn;
    LineState seen;
    for (int i = 0; i < 150 && seen != expected; ++i) {
        QThread::msleep(10);
        seen = lineState(sim->device());
    }
    EXPECT_EQ(seen, expected);
    ASSERT_TRUE(monitor.waitForFinished(20000));
    ASSERT_EQ(monitor.exitCode(), 0) << monitor.readAllStandardError().toStdString();
    const QByteArray tx = fileBytes(path("tx.bin"));
    const std::string capture(tx.begin(), tx.end());
    const std::size_t first = capture.find('\x02');
    ASSERT_NE(first, std::string::npos) << "nothing captured";
    int frames = 0;
    std::string why;
    EXPECT_TRUE(isGeneratedRun(capture.substr(first), 0, 0, frames, why)) << why;
    EXPECT_GE(frames, 20);
}

// Connect sets the line the link runs at on the server's port (RFC 2217), or leaves the
// server's own (raw TCP), in this process so that the port can be looked at while open.
TEST_P(DeviceServerTest, ConnectSetsTheServersPortToTheLinksSettings) {
    start();
    ASSERT_FALSE(IsSkipped());
    NamedLinkPort port(PortSetup{{server->address().toStdString(), "", "", ""}, nullptr, nullptr});
    SteadyClock clock;
    test::RecordingUi ui;
    bool busy = false;
    LinkContext ctx(port, clock, ui, busy);
    int cpuMode = 0;
    ASSERT_TRUE(connectLink(ctx, 0, cpuMode)) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(lineState(sim->device()), telnet() ? kLink : kServersOwn);
    EXPECT_TRUE(disconnectLink(ctx));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Disconnection is completed.");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceServerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "rfc2217" : "tcp"; });

}  // namespace
}  // namespace tarn::e2e
