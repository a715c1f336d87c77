#pragma once

// Connecting to the module and leaving it: the port opened and configured, the optional CPU
// selection of a redundant controller, and the connect and disconnect greetings.

namespace tarn {

class LinkContext;

// Opens COM1..COM4 (`comPort` 0..3) unless the port is open already, asks for the CPU when
// `cpuMode` is not 0 (the dialog may change it) and greets the module. False leaves the
// port closed.
bool connectLink(LinkContext& ctx, int comPort, int& cpuMode);
// Says goodbye and closes the port; the handle is -1 afterwards only if it closed. To a
// device that is gone (its reason told by the exchange that found it) nothing is sent, and
// the goodbye counts as failed. True when the goodbye was acknowledged and the port closed.
bool disconnectLink(LinkContext& ctx);
// `cpuMode` 1 selects CPU A, anything else CPU B.
bool selectCpu(LinkContext& ctx, int cpuMode);
// 'C' connect, 'D' disconnect.
bool greetModule(LinkContext& ctx, char which);

}  // namespace tarn
