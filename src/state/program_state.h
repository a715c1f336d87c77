#pragma once

// The one program state object. The front end creates it at start-up and passes it by
// reference; each subsystem receives the parts it works on.

#include "document/frame_document.h"
#include "document/history_record.h"
#include "maintenance/library_state.h"

namespace tarn {

struct ProgramState {
    Documents docs;
    HistoryRecord history;
    int comPort = 0;  // 0..3: COM1..COM4
    int cpuMode = 0;  // 0 single CPU, 1 redundancy CPU A, 2 redundancy CPU B
    LibraryState library;
};

}  // namespace tarn
