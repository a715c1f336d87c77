#include "editor_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <deque>
#include <memory>

#include "document/frame_file.h"
#include "document/history_file.h"

namespace tarn::test {

void whenModalOpens(std::function<void(QWidget*)> inspect) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            inspect(modal);
        }
    });
    timer->start();
}

void whenModalsOpen(std::vector<std::function<void(QWidget*)>> handlers) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto remaining = std::make_shared<std::deque<std::function<void(QWidget*)>>>(handlers.begin(),
                                                                                 handlers.end());
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [timer, remaining, last] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last->data()) {
            return;
        }
        *last = modal;
        auto handler = remaining->front();
        remaining->pop_front();
        if (remaining->empty()) {
            timer->stop();
            timer->deleteLater();
        }
        handler(modal);
    });
    timer->start();
}

// Every control has at least the room its contents ask for, also with the widest texts.
void expectNothingClipped(QWidget& window) {
    QApplication::processEvents();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || qobject_cast<QMenu*>(w) != nullptr ||
            !(qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w) ||
              qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w))) {
            continue;
        }
        const QSize need =
            w->minimumSizeHint().expandedTo(qobject_cast<QLabel*>(w) ? w->sizeHint() : QSize());
        EXPECT_GE(w->width(), need.width()) << w->objectName().toStdString();
        EXPECT_GE(w->height(), need.height()) << w->objectName().toStdString();
    }
}

void EditorTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    state.filesDir = dir.path();
}

void EditorTest::TearDown() {
    if (window) {
        window->hide();
        window.reset();
    }
    editorDialogs.reset();
}

void EditorTest::create() {
    window = std::make_unique<MainWindow>(state, ui, files, link);
    editorDialogs = std::make_unique<QtEditorDialogs>(state, ui, link, *window);
    dialogs.real = editorDialogs.get();
    window->setDialogs(&dialogs);
    window->setBeep([this] { ++beeps; });
}

void EditorTest::start() {
    create();
    window->initialise();
}

void EditorTest::writeFrameFile(const QString& path, FrameDocument doc,
                                std::uint16_t storedChannel) {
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Without a window manager (Xvfb) nothing activates a new window by itself.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void EditorTest::press(Qt::Key key, Qt::KeyboardModifiers mods) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) {
        target = window.get();
    }
    QTest::keyClick(target, key, mods);
}

}  // namespace tarn::test
