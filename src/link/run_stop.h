#pragma once

// Starting and stopping the communication of one side (channel 232 or 422) of a slot.

namespace tarn {

class LinkContext;

// Asks, sends the run frame and reports the outcome; nothing is sent when the user cancels.
void runChannel(LinkContext& ctx, int slot, int channel);

// Sends the stop frame; with `ask` it asks first and reports "OK !!" afterwards. True when
// the module acknowledged the stop.
bool stopChannel(LinkContext& ctx, int slot, int channel, bool ask);

}  // namespace tarn
