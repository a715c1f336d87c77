#pragma once

// A link context over a scripted port, a virtual clock and a recording Ui.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_context.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"

namespace tarn::test {

struct LinkFixture : ::testing::Test {
    VirtualClock clock{1000};
    ScriptedPort port{clock};
    RecordingUi ui;
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};

    static RecordedMessage infoBox(std::string text, std::string caption) {
        return {std::move(text), std::move(caption), Icon::Information, Buttons::Ok};
    }
    static RecordedMessage warningBox(std::string text, std::string caption) {
        return {std::move(text), std::move(caption), Icon::Warning, Buttons::Ok};
    }
    // The module acknowledges every frame 5 ms after it.
    void ackEverything() {
        port.responder = [](const std::vector<std::uint8_t>&) {
            return std::optional<Reply>(Reply{{5, ack("z7A")}});
        };
    }
};

}  // namespace tarn::test
