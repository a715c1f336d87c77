#pragma once

// The seam through which the core talks to the user. Each front end implements it: the
// editor with message boxes and a modeless working dialog, the command-line tool with lines
// on standard error, the tests with a recorder.

#include <string>
#include <string_view>

namespace tarn {

enum class Icon { Information, Warning, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Ui {
  public:
    virtual ~Ui() = default;

    // A modal message box; gives the button the user chose.
    virtual Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                               Buttons buttons = Buttons::Ok) = 0;

    // The working dialog of a block transfer. `cancelFlag` is the transfer's own flag: only
    // the dialog's Cancel button sets it (to true), and only while serveMessages() runs.
    virtual void openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) = 0;
    virtual void setWorkingRate(int rate) = 0;
    virtual void closeWorking() = 0;

    // Serves the pending window messages; exchanges call it once per frame or pass.
    virtual void serveMessages() = 0;
    // Keeps the windows painted while a response reader waits. Must not deliver user input.
    virtual void keepPainted() = 0;

    // The CPU selection dialog: shows `cpuMode` (1 CPU A, 2 CPU B) and may change it.
    // Gives false when the user cancels.
    virtual bool chooseCpu(int& cpuMode) = 0;
};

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
