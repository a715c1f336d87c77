/*
 * Builds, drives and destroys the editor under test, and writes the frame and history files it
 * reads. start() runs create() and then initialises the window, so files and answers that start-up
 * needs are set before it. destroy() clears the borrowed pointers along with the owner, so it may
 * run twice, by hand and again from TearDown().
 */
#include "editor_fixture.h"

#include <QFile>
#include <QTest>

#include "document/frame_file.h"
#include "document/history_file.h"

namespace tarn::test {

void EditorTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    state.filesDir = dir.path();
}

void EditorTest::TearDown() {
    destroy();
}

void EditorTest::destroy() {
    if (window != nullptr) {
        window->hide();
    }
    // window and dialogs.real point into the editor, so both are cleared before reset() frees it.
    window = nullptr;
    dialogs.real = nullptr;
    editor.reset();
}

void EditorTest::create() {
    editor = std::make_unique<EditorAssembly>(EditorParts{state, ui, files, port, clock});
    window = &editor->window();
    dialogs.real = &editor->dialogs();
    editor->useDialogs(dialogs);
    window->setBeep([this] { ++beeps; });
}

void EditorTest::start() {
    create();
    window->initialise();
}

void EditorTest::writeFrameFile(const QString& path, FrameDocument doc,
                                std::uint16_t storedChannel) {
    // doc is a by-value copy, so the caller's document keeps its own channel.
    doc.setChannel(storedChannel);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(doc.data()), kDocumentSize);
}

void EditorTest::writeHistory(const QString& path) {
    HistoryRecord h;
    h.setPath(path.toLocal8Bit().toStdString());
    h.setTitle(QFileInfo(path).fileName().toLocal8Bit().toStdString());
    ASSERT_TRUE(writeHistoryFile(h, dir.path()));
}

void EditorTest::activate() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Without a window manager (Xvfb) nothing activates a new window by itself.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void EditorTest::press(Qt::Key key, Qt::KeyboardModifiers mods) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) {
        target = window;
    }
    QTest::keyClick(target, key, mods);
}

}  // namespace tarn::test
