#include "cli/online_ui.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <istream>
#include <ostream>

#include "cli/terminal_text.h"
#include "process/stop_signals.h"

namespace tarn {

namespace {

constexpr int kBarWidth = 30;

// Waits until the terminal has something for `in` (the tool's standard input), looking for a
// stop signal meanwhile, which a read from the terminal would not notice (it goes on after
// the handler); false when one came. Any other stream is read at once.
bool answerWaiting(std::istream& in) {
    if (&in != &std::cin) {
        return true;
    }
    while (StopSignals::caught() == 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return true;  // an answer, the end of the input or a failure: the read tells
        }
    }
    return false;
}

}  // namespace

OnlineUi::OnlineUi(std::ostream& err, bool answerYes, bool progressBar)
    : TerminalUi(err, answerYes), progressBar_(progressBar) {}

OnlineUi::~OnlineUi() {
    // A transfer left without closeWorking, for example by an exception, would otherwise leave the
    // handler installed after this object is gone.
    if (working_) {
        closeWorking();
    }
}

Answer OnlineUi::showMessage(std::string_view text, std::string_view caption, Icon icon,
                             Buttons buttons) {
    // A message in the middle of a progress bar starts on a line of its own.
    endBar();
    if (buttons == Buttons::OkCancel || buttons == Buttons::YesNoDefaultNo) {
        auto at = std::find(answered_.begin(), answered_.end(),
                            Question{std::string(text), std::string(caption)});
        if (at != answered_.end()) {
            answered_.erase(at);
            // answered at the terminal before connecting
            return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
        }
    }
    return TerminalUi::showMessage(text, caption, icon, buttons);
}

bool OnlineUi::prompt(const Question& question, std::istream& in) {
    endBar();
    err_ << question.caption << ": " << shownText(question.text) << " [y/N] ";
    err_.flush();
    std::string answer;
    if (!answerWaiting(in) || !std::getline(in, answer)) {
        err_ << '\n';
        return false;
    }
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool yes = answer == "y" || answer == "yes";
    if (yes) {
        answered_.push_back(question);
    }
    return yes;
}

int OnlineUi::stopSignal() {
    return StopSignals::caught();
}

void OnlineUi::openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) {
    TerminalUi::openWorking(caption, text, cancelFlag);
    text_ = std::string(text);
    working_ = true;
    barShown_ = false;
}

void OnlineUi::setWorkingRate(int rate) {
    if (!progressBar_ || !working_) {
        return;
    }
    // Integer division rounds down: 50 gives 15 marks and 99 gives 29, so the bar is full only
    // from 100 on. The clamp keeps both string lengths from going negative, while the number
    // printed behind the bar is the rate as given.
    const int filled = std::clamp(rate, 0, 100) * kBarWidth / 100;
    err_ << '\r' << text_ << " [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - filled), '.')
         << "] Rate(%) : " << rate;
    err_.flush();
    barShown_ = true;
}

void OnlineUi::endBar() {
    if (barShown_) {
        err_ << '\n';
        err_.flush();
        barShown_ = false;
    }
}

void OnlineUi::closeWorking() {
    if (!working_) {
        return;
    }
    working_ = false;
    endBar();
    TerminalUi::closeWorking();
}

void OnlineUi::serveMessages() {
    if (working_ && stopSignal() != 0 && cancelFlag_ != nullptr) {
        // A stop signal is the Cancel button: it sets the transfer's flag and closes the
        // dialog. It stays caught, so a later transfer of the command is cancelled too.
        *cancelFlag_ = true;
        cancelled_ = true;
        closeWorking();
    }
}

}  // namespace tarn
