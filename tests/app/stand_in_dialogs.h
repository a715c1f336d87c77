/*
 * Records each window the editor asks for and then lets a test's function, a wrapped
 * implementation or nothing at all answer for it, in that order. Members without arguments go
 * through two private helpers, ask where a bool comes back and tell where nothing does, while
 * editFrame takes the same steps itself because its record carries the index. Recording comes
 * before answering, so when a script opens a further window both names stand in calls in the order
 * they were begun.
 */
#pragma once

// Stand-ins for the editor's windows: each call is recorded, and a test scripts what a window
// does through the matching function. A window without a script is the real one when the
// stand-ins wrap the editor's own dialogs, otherwise it does nothing and gives false.

#include <functional>
#include <string>
#include <vector>

#include "app/editor_dialogs.h"

namespace tarn::test {

class StandInDialogs : public EditorDialogs {
  public:
    // The pointer is only borrowed: nothing here deletes it, so the wrapped dialogs must outlive
    // the calls made through this object.
    explicit StandInDialogs(EditorDialogs* real = nullptr) : real(real) {}

    bool editFrame(int index) override {
        calls.push_back("editFrame " + std::to_string(index));
        // The conditional binds more loosely than &&, so a script's answer is final: when it gives
        // false, the real window is not tried as well.
        return onEditFrame ? onEditFrame(index) : real && real->editFrame(index);
    }
    bool readFromModule() override {
        return ask("readFromModule", onRead, &EditorDialogs::readFromModule);
    }
    void writeToModule() override { tell("writeToModule", onWrite, &EditorDialogs::writeToModule); }
    void verifyModule() override { tell("verifyModule", onVerify, &EditorDialogs::verifyModule); }
    void changeRunStop() override {
        tell("changeRunStop", onRunStop, &EditorDialogs::changeRunStop);
    }
    void changeMode() override { tell("changeMode", onChangeMode, &EditorDialogs::changeMode); }
    void showSystemInfo() override {
        tell("showSystemInfo", onSystemInfo, &EditorDialogs::showSystemInfo);
    }
    void writeLibrary() override {
        tell("writeLibrary", onWriteLibrary, &EditorDialogs::writeLibrary);
    }
    bool openLibrary() override {
        return ask("openLibrary", onOpenLibrary, &EditorDialogs::openLibrary);
    }
    void receiveMonitor() override {
        tell("receiveMonitor", onReceiveMonitor, &EditorDialogs::receiveMonitor);
    }
    void sendMonitor() override { tell("sendMonitor", onSendMonitor, &EditorDialogs::sendMonitor); }
    bool selectPort() override {
        return ask("selectPort", onSelectPort, &EditorDialogs::selectPort);
    }
    void about() override { tell("about", onAbout, &EditorDialogs::about); }
    void exportDissector() override {
        tell("exportDissector", onExportDissector, &EditorDialogs::exportDissector);
    }

    EditorDialogs* real;
    std::function<bool(int)> onEditFrame;
    std::function<bool()> onRead;
    std::function<void()> onWrite;
    std::function<void()> onVerify;
    std::function<void()> onRunStop;
    std::function<void()> onChangeMode;
    std::function<void()> onSystemInfo;
    std::function<void()> onWriteLibrary;
    std::function<bool()> onOpenLibrary;
    std::function<void()> onReceiveMonitor;
    std::function<void()> onSendMonitor;
    std::function<bool()> onSelectPort;
    std::function<void()> onAbout;
    std::function<void()> onExportDissector;

    // The members called, in order ("editFrame 5" names the record).
    std::vector<std::string> calls;

  private:
    // The member pointer names the base class's virtual function, so the call through real runs
    // the override of the wrapped object.
    bool ask(const char* name, const std::function<bool()>& script, bool (EditorDialogs::*own)()) {
        calls.emplace_back(name);
        if (script) {
            return script();
        }
        // The null check must stay on the left, as it keeps the member pointer from being called
        // on no object.
        return real != nullptr && (real->*own)();
    }
    void tell(const char* name, const std::function<void()>& script, void (EditorDialogs::*own)()) {
        calls.emplace_back(name);
        if (script) {
            script();
        } else if (real != nullptr) {
            (real->*own)();
        }
    }
};

}  // namespace tarn::test
