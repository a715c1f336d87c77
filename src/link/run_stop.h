#pragma once

// Starting and stopping the communication of one side (channel 232 or 422) of a slot.

#include "link/exchange_question.h"

namespace tarn {

class LinkContext;

// "Do you start the communication with rs%d port in link %d?" / "Start".
Question runQuestion(int slot, int channel);
// "Do you stop the communication with rs%d port in link %d?" / "Stop".
Question stopQuestion(int slot, int channel);

// Asks runQuestion, sends the run frame and reports the outcome; nothing is sent when the
// user cancels. True when the module acknowledged the run frame ("OK !!" was shown).
bool runChannel(LinkContext& ctx, int slot, int channel);

// How a stop exchange ended.
enum class StopResult {
    Stopped,     // the module acknowledged the stop
    NotSent,     // the question was cancelled (or the link was busy): the side is as it was
    Refused,     // the module answered with a NAK: it did not stop the side
    Unanswered,  // no answer in time, or one that is no answer to the stop: the module may
                 // have stopped the side all the same (a late acknowledgement)
};

// Sends the stop frame; with `ask` it asks stopQuestion first and reports "OK !!" afterwards.
StopResult stopChannelResult(LinkContext& ctx, int slot, int channel, bool ask);
// True when the module acknowledged the stop.
bool stopChannel(LinkContext& ctx, int slot, int channel, bool ask);

}  // namespace tarn
