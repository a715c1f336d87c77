#pragma once

// The Ui of tarn-frame: each message is one line "Caption: text" on standard error, and a
// question is answered by what the user gave on the command line.

#include <iosfwd>

#include "seams/user_seam.h"

namespace tarn {

class TerminalUi : public Ui {
  public:
    // `answerYes`: how questions are answered (Yes/Ok, or No/Cancel).
    explicit TerminalUi(std::ostream& err, bool answerYes = false);

    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons = Buttons::Ok) override;
    void openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) override;
    void setWorkingRate(int rate) override;
    void closeWorking() override;
    void serveMessages() override;
    void keepPainted() override;
    bool chooseCpu(int& cpuMode) override;

    // How the questions from now on are answered.
    void setAnswerYes(bool yes) { answerYes_ = yes; }

  protected:
    std::ostream& err_;
    bool answerYes_;
    bool* cancelFlag_ = nullptr;
};

}  // namespace tarn
