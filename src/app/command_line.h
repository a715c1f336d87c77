#pragma once

// The editor's command line: --help, --version and --com1 PATH .. --com4 PATH.

#include <QString>
#include <QStringList>
#include <array>

#include "serial/port_resolver.h"

namespace tarn {

struct EditorOptions {
    bool exitNow = false;  // --help, --version or a usage error: print and leave
    int exitCode = 0;
    QString output;          // for standard output
    QString error;           // for standard error
    PortOverrides comPaths;  // from --com1..--com4; empty when not given
};

// `args` as QCoreApplication::arguments() gives them, program name first.
EditorOptions parseEditorCommandLine(const QStringList& args);

// The device each of COM1..COM4 resolves to, for the Port dialog.
std::array<QString, kComPortCount> comDevices(const PortOverrides& comPaths);

}  // namespace tarn
