/*
 * Lets a test act on dialogs that block inside their own event loop, and measures whether controls
 * have room for their contents. The modal helpers return at once and leave a repeating timer
 * behind. That timer fires inside the dialog's nested loop, finds the active modal widget and
 * passes it to the test's handler, so a helper must be called before the command that opens the
 * dialog.
 */
#include "support/modal_dialogs.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>

namespace tarn::test {

void whenModalOpens(std::function<void(QWidget*)> inspect) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the handler runs: a handler that spins an event loop would otherwise
            // be called again for the same dialog.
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
    // A QPointer turns null when its dialog is destroyed, so a later dialog allocated at the same
    // address still counts as new.
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [timer, remaining, last] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last->data()) {
            return;
        }
        *last = modal;
        auto handler = remaining->front();
        // Taken off the queue first, so a dialog opened from within this handler gets the next
        // one.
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
        // A label must also fit its full sizeHint; for the others the invalid QSize() of -1 by -1
        // leaves the minimum hint unchanged.
        const QSize need =
            w->minimumSizeHint().expandedTo(qobject_cast<QLabel*>(w) ? w->sizeHint() : QSize());
        EXPECT_GE(w->width(), need.width()) << w->objectName().toStdString();
        EXPECT_GE(w->height(), need.height()) << w->objectName().toStdString();
    }
}

}  // namespace tarn::test
