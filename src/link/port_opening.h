#pragma once

// Opening the link port for an exchange: the one sequence that Connect and the send monitor
// go through. The port is opened by name with its queue sizes, given its line settings and
// both queues emptied; any step that fails is reported once and leaves the port closed.

#include <optional>
#include <string_view>

#include "serial/line_settings.h"

namespace tarn {

class LinkContext;

struct PortOpening {
    std::string_view portName;  // "COM1".."COM4", or a device path
    int receiveQueue = 0;
    int transmitQueue = 0;
    // The line settings to apply; nothing when their text form was not accepted.
    std::optional<LineSettings> settings;
    // The first line of the message when the port does not open ("Can't open port").
    std::string_view cantOpenText;
};

// Opens the port as `opening` says. False after one warning under "Communication Error"
// (the open's with the device and the system's reason on a second line; "DCB Error",
// "SET COMM STATE Error" or "System Error" for the later steps); the port is closed then.
bool openLinkPort(LinkContext& ctx, const PortOpening& opening);

}  // namespace tarn
