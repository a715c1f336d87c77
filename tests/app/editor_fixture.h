#pragma once

// A main window over a scratch directory, a recording Ui, scripted file dialogs, a scripted
// module on a virtual clock and stand-ins for the windows (wrapping the editor's own, so Port
// and About are the real ones), put together as the editor is.

#include <gtest/gtest.h>
#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "app/editor_assembly.h"
#include "app/file_dialogs.h"
#include "stand_in_dialogs.h"
#include "support/modal_dialogs.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"
#include "ui_RoDodozi.h"

namespace tarn::test {

// File dialogs that give scripted choices; an empty choice (or none left) is Cancel.
class ScriptedFileDialogs : public FileDialogs {
  public:
    QString openPath(const QString& current) override {
        ++openCalls;
        openStart.push_back(current);
        return next(openChoices);
    }
    QString saveAsPath(const QString& /*current*/) override {
        ++saveAsCalls;
        return next(saveAsChoices);
    }

    std::deque<QString> openChoices;
    std::deque<QString> saveAsChoices;
    std::vector<QString> openStart;
    int openCalls = 0;
    int saveAsCalls = 0;

  private:
    static QString next(std::deque<QString>& q) {
        if (q.empty()) {
            return {};
        }
        QString s = q.front();
        q.pop_front();
        return s;
    }
};

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and initialises the window, as start-up does.
    void start();
    // Creates the window with its dialogs installed, not yet initialised.
    void create();
    // Closes and destroys the editor (a test may create() it again).
    void destroy();
    QString scratch(const QString& name) const { return dir.filePath(name); }
    // Writes a frame file holding `doc` with the channel word `storedChannel`.
    void writeFrameFile(const QString& path, FrameDocument doc, std::uint16_t storedChannel);
    // Makes the history file name `path`.
    void writeHistory(const QString& path);
    ::Ui::RoDodozi& form() { return window->form(); }
    // Makes the window active so that keys reach its focus widget.
    void activate();
    // A key as the user presses it: to the control that has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    LinkController& link() { return editor->link(); }

    QTemporaryDir dir;
    ProgramState state;
    RecordingUi ui;
    ScriptedFileDialogs files;
    VirtualClock clock{1000};
    ScriptedPort port{clock};
    StandInDialogs dialogs;
    std::unique_ptr<EditorAssembly> editor;
    MainWindow* window = nullptr;
    int beeps = 0;
};

}  // namespace tarn::test
