#pragma once

// A Ui that shows every message as the Ui it wraps does and keeps it too, so that a command's
// JSON result can carry the messages its operation showed (the words still go to standard
// error).

#include <string>
#include <vector>

#include "seams/forwarding_ui.h"

namespace tarn {

struct ShownMessage {
    std::string caption;
    std::string text;
};

class MessageLog : public ForwardingUi {
  public:
    using ForwardingUi::ForwardingUi;

    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons = Buttons::Ok) override {
        shown_.push_back({std::string(caption), std::string(text)});
        return ForwardingUi::showMessage(text, caption, icon, buttons);
    }

    const std::vector<ShownMessage>& shown() const { return shown_; }

  private:
    std::vector<ShownMessage> shown_;
};

}  // namespace tarn
