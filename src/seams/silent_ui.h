#pragma once

#include "seams/user_seam.h"

namespace tarn {

// Says nothing and shows nothing: every message is answered OK and the CPU dialog is
// cancelled. For work that runs the core's checks only to learn their result.
class SilentUi : public Ui {
  public:
    Answer showMessage(std::string_view, std::string_view, Icon, Buttons) override {
        return Answer::Ok;
    }
    void openWorking(std::string_view, std::string_view, bool&) override {}
    void setWorkingRate(int) override {}
    void closeWorking() override {}
    void serveMessages() override {}
    void keepPainted() override {}
    bool chooseCpu(int&) override { return false; }
};

}  // namespace tarn
