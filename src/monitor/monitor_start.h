#pragma once

// A monitor's start-up once its setup window ("Slot No/Channel Setting", "Parameter
// Setting") or the command's options have given its settings: the capture buffer and, for the
// send monitor, the port. The editor's monitor window and `tarn-frame monitor` both start
// here.

#include "link/link_runner.h"
#include "monitor/capture_buffer.h"
#include "monitor/capture_export.h"
#include "monitor/monitor_settings.h"

namespace tarn {

class Ui;

struct MonitorStart {
    // Not ok() when it could not be had ("Insufficient Memory." has been said): the monitor
    // cannot capture.
    CaptureBuffer buffer = CaptureBuffer::unobtained();
    // The line's timing, for the silences of the hex dump: none for the receive monitor's
    // polls; the settings of the send monitor's port.
    LineTiming line;
    // False when the send monitor's port could not be had (its message has been shown): the
    // monitor does not open.
    bool portReady = true;
};

// The receive monitor: `buffer`, the capture buffer just obtained for it, said to be missing
// when it could not be had. Its port is the connection's.
MonitorStart startReceiveMonitor(Ui& ui, CaptureBuffer buffer = CaptureBuffer());

// The send monitor: `buffer` as above; when it was had, the port through `run`: a port that
// is open (Connect's) is used as it is, with the link's settings; a closed one is opened as
// COM1..COM4 (`comPort` 0..3) with `settings`.
MonitorStart startSendMonitor(Ui& ui, const LinkRunner& run, int comPort,
                              const SendMonitorSettings& settings,
                              CaptureBuffer buffer = CaptureBuffer());

}  // namespace tarn
