#pragma once

// A Ui that records every message and replays scripted answers, for tests.

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "seams/user_seam.h"

namespace tarn::test {

struct RecordedMessage {
    std::string text;
    std::string caption;
    Icon icon;
    Buttons buttons;

    friend bool operator==(const RecordedMessage&, const RecordedMessage&) = default;
};

// For GoogleTest's failure output.
inline void PrintTo(const RecordedMessage& m, std::ostream* os) {
    *os << "{\"" << m.text << "\", \"" << m.caption << "\", icon " << static_cast<int>(m.icon)
        << ", buttons " << static_cast<int>(m.buttons) << "}";
}

class RecordingUi : public Ui {
  public:
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override;
    void openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) override;
    void setWorkingRate(int rate) override;
    void closeWorking() override;
    void serveMessages() override;
    void keepPainted() override;
    bool chooseCpu(int& cpuMode) override;

    // Answers for the next message boxes, in order; Ok/Yes when none is left.
    std::deque<Answer> answers;
    // Answer for the CPU dialog: nullopt-like -1 means Cancel, else the mode to choose.
    int cpuChoice = 0;  // 0: keep the mode shown
    bool cpuCancel = false;
    // Called at each serveMessages(); a test presses Cancel from here.
    std::function<void(int call)> onServe;

    std::vector<RecordedMessage> messages;
    std::vector<int> rates;
    std::vector<std::string> workingOpened;  // "caption|text" per opening
    int workingClosed = 0;
    int serveCalls = 0;
    int paintCalls = 0;
    int cpuAsked = 0;
    bool workingOpen = false;

    // Presses the working dialog's Cancel button: sets the flag and closes the dialog.
    void pressCancel();

  private:
    bool* cancelFlag_ = nullptr;
};

}  // namespace tarn::test
