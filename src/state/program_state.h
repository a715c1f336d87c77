#pragma once

// The one program state object. The front end creates it at start-up and passes it by
// reference; each subsystem receives the parts it works on.

#include <QString>

#include "document/frame_document.h"
#include "document/history_record.h"
#include "link/transfer_choice.h"
#include "maintenance/library_state.h"
#include "monitor/monitor_settings.h"
#include "serial/clock.h"
#include "serial/link_port.h"
#include "serial/port_setup.h"

namespace tarn {

class LongPathMemory;

struct ProgramState {
    Documents docs;
    HistoryRecord history;
    int comPort = 0;  // 0..3: COM1..COM4
    int cpuMode = 0;  // 0 single CPU, 1 redundancy CPU A, 2 redundancy CPU B
    LibraryState library;

    // What COM1..COM4 stand for: the front end's options, the user's assignments and the
    // devices present, set by the front end at start-up.
    PortSetup ports;

    // The link: owned by the front end, which sets both before any exchange runs.
    LinkPort* linkPort = nullptr;
    Clock* clock = nullptr;
    // True while an exchange runs on the link port; no second one may start.
    bool linkBusy = false;
    SharedSlot slot;
    TransferChoice readChoice;
    TransferChoice writeChoice;
    TransferChoice verifyChoice;
    RunStopChoice runStopChoice;
    // The monitors' setup choices: slot 0 and RS-232C; 38400, 1 stop bit, no parity, 8 bits.
    ReceiveMonitorSettings receiveMonitor;
    SendMonitorSettings sendMonitor;

    // Where the history file and "frame.dwn" live; empty: the current directory.
    QString filesDir;
    // Where a current file's path too long for the history record is kept between runs (set
    // by the front end); none: such a path is known for this run only.
    LongPathMemory* longPaths = nullptr;
};

}  // namespace tarn
