/*
 * Runs a serial device server as a child process on a free loopback port and watches it from
 * outside through /proc, never by connecting. The constructor writes the configuration, starts the
 * server and polls until the port listens. It reports no failure itself, so started() has to be
 * asked before address() is used. Between two connections waitForDeviceFree() gives the server
 * time to let go of the device.
 */
#include "e2e/ser2net_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <fstream>
#include <sstream>
#include <string>

#include "support/net_peer.h"

namespace tarn::e2e {

namespace {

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
        // State 0A is LISTEN; established connections on the same port have another state and
        // don't count. The table's heading line fails the address comparison.
        if (fields >> slot >> address >> remote >> state && address == local && state == "0A") {
            return true;
        }
    }
    return false;
}

}  // namespace

QString ser2netPath() {
    const QString found =
        QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin", "/sbin"});
    return found.isEmpty() ? QStandardPaths::findExecutable("ser2net") : found;
}

Ser2netProcess::Ser2netProcess(const QString& dir, const QString& device, bool telnet)
    : device_(device) {
    port_ = test::freeLoopbackPort();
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
    // At most 500 rounds of 10 ms, about five seconds. A server that could not be started skips
    // the wait.
    for (int i = 0; i < 500 && proc_.state() != QProcess::NotRunning && !listening(port_); ++i) {
        QThread::msleep(10);
    }
}

Ser2netProcess::~Ser2netProcess() {
    proc_.terminate();
    if (!proc_.waitForFinished(5000)) {
        proc_.kill();
        proc_.waitForFinished(2000);
    }
}

bool Ser2netProcess::started() const {
    return proc_.state() == QProcess::Running && listening(port_);
}

QString Ser2netProcess::log() {
    return QString::fromLocal8Bit(proc_.readAll());
}

void Ser2netProcess::waitForDeviceFree() {
    const QString fds = QString("/proc/%1/fd").arg(proc_.processId());
    for (int i = 0; i < 300; ++i) {
        bool held = false;
        // A descriptor on a terminal is neither a plain file nor a directory, so without
        // QDir::System it would be missing from the list.
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
            // The kernel gives the resolved path here, so device_ must be the terminal's own path;
            // a symbolic link to it would never match.
            held = held || fd.symLinkTarget() == device_;
        }
        if (!held) {
            return;
        }
        QThread::msleep(10);
    }
}

}  // namespace tarn::e2e
