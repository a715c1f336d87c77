#pragma once

#include "seams/user_seam.h"

namespace tarn {

// Passes every call on to another Ui; a front end derives from it to change one or two calls
// (add to a message, notice something on the way) and keep the rest as they are.
class ForwardingUi : public Ui {
  public:
    explicit ForwardingUi(Ui& inner) : inner_(inner) {}

    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons = Buttons::Ok) override {
        return inner_.showMessage(text, caption, icon, buttons);
    }
    void openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) override {
        inner_.openWorking(caption, text, cancelFlag);
    }
    void setWorkingRate(int rate) override { inner_.setWorkingRate(rate); }
    void closeWorking() override { inner_.closeWorking(); }
    void serveMessages() override { inner_.serveMessages(); }
    void keepPainted() override { inner_.keepPainted(); }
    bool chooseCpu(int& cpuMode) override { return inner_.chooseCpu(cpuMode); }

  protected:
    Ui& inner() { return inner_; }

  private:
    Ui& inner_;
};

}  // namespace tarn
