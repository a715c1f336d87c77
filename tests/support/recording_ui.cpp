/*
 * Stands in for the user: each call is recorded in public fields, and questions are answered from
 * values the test sets beforehand. The working dialog is only a flag plus a pointer to the
 * caller's cancel flag, held from openWorking() until closeWorking().
 */
#include "support/recording_ui.h"

namespace tarn::test {

Answer RecordingUi::showMessage(std::string_view text, std::string_view caption, Icon icon,
                                Buttons buttons) {
    messages.push_back({std::string(text), std::string(caption), icon, buttons});
    if (!answers.empty()) {
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With the script used up, boxes that have an Ok button get Ok and the rest get Yes.
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

void RecordingUi::openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) {
    workingOpened.push_back(std::string(caption) + "|" + std::string(text));
    cancelFlag_ = &cancelFlag;
    workingOpen = true;
}

void RecordingUi::setWorkingRate(int rate) { rates.push_back(rate); }

void RecordingUi::closeWorking() {
    // Counted only while open, so a caller that closes after pressCancel() does not add a second
    // close.
    if (workingOpen) {
        ++workingClosed;
    }
    workingOpen = false;
    cancelFlag_ = nullptr;
}

void RecordingUi::serveMessages() {
    ++serveCalls;
    if (onServe) {
        onServe(serveCalls);
    }
}

void RecordingUi::keepPainted() { ++paintCalls; }

bool RecordingUi::chooseCpu(int& cpuMode) {
    ++cpuAsked;
    if (cpuCancel) {
        return false;
    }
    if (cpuChoice != 0) {
        cpuMode = cpuChoice;
    }
    return true;
}

void RecordingUi::pressCancel() {
    if (cancelFlag_ != nullptr) {
        *cancelFlag_ = true;
    }
    closeWorking();
}

}  // namespace tarn::test
