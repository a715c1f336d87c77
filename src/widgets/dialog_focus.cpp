#include "widgets/dialog_focus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace tarn {

namespace {

class OwnerActivation : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowDeactivate || !watched->isWidgetType()) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        // A window that loses the keyboard because it is being hidden, not because the user
        // turned to another window.
        if (!window->isWindow() || window->parentWidget() == nullptr ||
            !window->testAttribute(Qt::WA_WState_Hidden)) {
            return false;
        }
        QPointer<QWidget> owner = window->parentWidget()->window();
        // Once the activation change under way is complete.
        QMetaObject::invokeMethod(
            owner,
            [owner] {
                if (owner && owner->isVisible() && QApplication::activeWindow() == nullptr) {
                    owner->activateWindow();
                }
            },
            Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

void returnKeyboardToOwners() {
    constexpr const char* kName = "tarnOwnerActivation";
    if (qApp == nullptr || qApp->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* watch = new OwnerActivation(qApp);
    watch->setObjectName(kName);
    qApp->installEventFilter(watch);
}

}  // namespace tarn
