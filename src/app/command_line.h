#pragma once

// The editor's command line: [FILE], --help, --version and --com1 PATH .. --com4 PATH.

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
    QString file;            // the frame file to open instead of the history's; empty: none
};

// The program and its version, "tarn-frame-editor VERSION", as --version and the About box
// show them.
QString editorVersionText();

// `args` as QCoreApplication::arguments() gives them, program name first.
EditorOptions parseEditorCommandLine(const QStringList& args);

}  // namespace tarn
