#pragma once

// One end-to-end run: a temporary directory, a tarn-sim of its own (verbose, with a state
// file) and tarn-frame run against its pseudo-terminal.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <string>

#include "e2e/sim_test.h"

namespace tarn::e2e {

class ToolTest : public SimTest {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs tarn-frame against the simulator, questions answered yes.
    ToolResult tool(QStringList args) {
        args << "--device" << sim->device() << "--yes";
        ToolResult r = runTool(args, dir.path());
        lastErr = r.err;
        return r;
    }

    // Requests the simulator logged (lines starting "<- ").
    static int requestCount(const std::string& log) {
        int n = 0;
        for (std::size_t at = log.find("] <- "); at != std::string::npos;
             at = log.find("] <- ", at + 1)) {
            ++n;
        }
        return n;
    }

    static QByteArray fileBytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::string lastErr;
};

// True when `text` holds `line` as a whole line.
inline bool hasLine(const std::string& text, const std::string& line) {
    std::size_t at = 0;
    while ((at = text.find(line, at)) != std::string::npos) {
        bool startOk = at == 0 || text[at - 1] == '\n';
        bool endOk = at + line.size() == text.size() || text[at + line.size()] == '\n';
        if (startOk && endOk) {
            return true;
        }
        at += 1;
    }
    return false;
}

}  // namespace tarn::e2e
