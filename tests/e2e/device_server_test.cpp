// The link through Debian's ser2net, a serial device server, started here on 127.0.0.1 with
// a configuration of its own, serving a tarn-sim pseudo-terminal: write, read, verify and the
// send monitor over tcp:// and rfc2217://, and the server's port set as the tool asked over
// RFC 2217 (read back from the pseudo-terminal itself).

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <chrono>

#include "e2e/monitor_e2e.h"
#include "e2e/ser2net_process.h"
#include "e2e/tool_fixture.h"
#include "link/connection.h"
#include "link/link_context.h"
#include "serial/clock.h"
#include "serial/link_port_factory.h"
#include "support/recording_ui.h"

namespace tarn::e2e {
namespace {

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

class DeviceServerTest : public ToolTest, public ::testing::WithParamInterface<bool> {
  protected:
    bool telnet() const { return GetParam(); }

    void start(QStringList simArgs = {}) {
        if (ser2netPath().isEmpty()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/install-deps.sh installs it)";
        }
        startSim(simArgs);
        server = std::make_unique<Ser2netProcess>(dir.path(), sim->device(), telnet());
        ASSERT_TRUE(server->started()) << server->log().toStdString();
    }

    // tarn-frame through the server, questions answered yes.
    ToolResult over(QStringList args) {
        server->waitForDeviceFree();
        args << "--device" << server->address() << "--yes";
        return runTool(args, dir.path());
    }

    std::unique_ptr<Ser2netProcess> server;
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
    start({"--stream=10"});
    ASSERT_FALSE(IsSkipped());
    QProcess monitor;
    monitor.setWorkingDirectory(dir.path());
    server->waitForDeviceFree();
    monitor.start(toolPath(), {"monitor", "send", "--device", server->address(), "--baud", "19200",
                               "--data", "7", "--parity", "odd", "--stop", "2", "--seconds", "0.6",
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
