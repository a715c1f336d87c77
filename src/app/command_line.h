#pragma once

// The editor's command line: --help, --version and --com1 PATH .. --com4 PATH.

#include <QString>
#include <QStringList>
#include <array>

namespace tarn {

struct EditorOptions {
    bool exitNow = false;  // --help, --version or a usage error: print and leave
    int exitCode = 0;
    QString output;                   // for standard output
    QString error;                    // for standard error
    std::array<QString, 4> comPaths;  // from --com1..--com4; empty when not given
};

// `args` as QCoreApplication::arguments() gives them, program name first.
EditorOptions parseEditorCommandLine(const QStringList& args);

// The device each of COM1..COM4 resolves to: the option, else TARN_COM1..TARN_COM4, else
// /dev/ttyS0../dev/ttyS3.
std::array<QString, 4> resolveComDevices(const std::array<QString, 4>& comPaths);

}  // namespace tarn
