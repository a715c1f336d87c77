#pragma once

// Debian's ser2net, a serial device server, run by a test on 127.0.0.1 with a configuration
// file of its own and a free port: it serves one device (a tarn-sim pseudo-terminal) as raw
// TCP or with RFC 2217, at its own line settings of 9600 baud, 7 data bits, even parity and
// 2 stop bits, so that settings the tool makes can be told from the server's.

#include <QProcess>
#include <QString>

namespace tarn::e2e {

// Where ser2net is installed; empty when it is not.
QString ser2netPath();

class Ser2netProcess {
  public:
    Ser2netProcess(const QString& dir, const QString& device, bool telnet);
    ~Ser2netProcess();

    // Running and listening.
    bool started() const;
    // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
    const QString& address() const { return address_; }
    QString log();

    // Until the server has let the device go after the last connection (a connection that
    // comes earlier is told "Port's device already in use" and closed).
    void waitForDeviceFree();

  private:
    QString device_;
    quint16 port_ = 0;
    QString address_;
    QProcess proc_;
};

}  // namespace tarn::e2e
