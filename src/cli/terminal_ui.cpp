#include "cli/terminal_ui.h"

#include <ostream>

#include "cli/terminal_text.h"

namespace tarn {

TerminalUi::TerminalUi(std::ostream& err, bool answerYes) : err_(err), answerYes_(answerYes) {}

Answer TerminalUi::showMessage(std::string_view text, std::string_view caption, Icon,
                               Buttons buttons) {
    // Names from outside (files, devices, frames) reach the terminal with their control
    // characters escaped.
    err_ << caption << ": " << shownText(text) << '\n';
    err_.flush();
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return answerYes_ ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
        case Buttons::YesNoDefaultNo:
            return answerYes_ ? Answer::Yes : Answer::No;
    }
    return Answer::Ok;
}

void TerminalUi::openWorking(std::string_view, std::string_view, bool& cancelFlag) {
    // Keeps the address, not a copy, so the caller's flag has to live until closeWorking.
    cancelFlag_ = &cancelFlag;
}

void TerminalUi::setWorkingRate(int) {}

void TerminalUi::closeWorking() {
    cancelFlag_ = nullptr;
}

void TerminalUi::serveMessages() {}

void TerminalUi::keepPainted() {}

// The CPU comes from the command line; the mode stays as given.
bool TerminalUi::chooseCpu(int&) {
    return true;
}

}  // namespace tarn
