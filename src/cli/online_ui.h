#pragma once

// The terminal Ui of the online commands: on a terminal the working dialog is a progress bar
// with the rate, and a stop signal (Ctrl-C, SIGTERM, SIGHUP; see process/stop_signals.h) is
// its Cancel button: it cancels the transfer that runs, and every later one of the command.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/terminal_ui.h"
#include "link/exchange_question.h"

namespace tarn {

class OnlineUi : public TerminalUi {
  public:
    OnlineUi(std::ostream& err, bool answerYes, bool progressBar);
    ~OnlineUi() override;

    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons = Buttons::Ok) override;
    void openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) override;
    void setWorkingRate(int rate) override;
    void closeWorking() override;
    void serveMessages() override;

    // True once a transfer was cancelled.
    bool cancelled() const { return cancelled_; }
    // The stop signal that has arrived during the command, 0 when none did.
    static int stopSignal();

    // Shows `question` and reads the answer from `in`: true for y or yes.
    // When the exchange asks it later it is answered OK without being shown again.
    bool prompt(const Question& question, std::istream& in);

  private:
    void endBar();

    bool progressBar_;
    bool working_ = false;
    bool barShown_ = false;
    bool cancelled_ = false;
    std::string text_;
    std::vector<Question> answered_;
};

}  // namespace tarn
