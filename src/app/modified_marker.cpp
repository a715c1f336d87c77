/*
 * Tests for changes on a copy of the documents that has taken in the pane, then shows the result
 * in the caption.
 */
#include "app/modified_marker.h"

#include <QWidget>
#include <QWindow>

#include "app/basic_pane.h"

namespace tarn {

bool changedWithPane(const ::Ui::RoDodozi& form, const Documents& docs) {
    Documents probe = docs;
    readPane(form, probe.working);
    return !isUnchanged(probe);
}

QString markedCaption(const QString& caption, bool modified) {
    return modified ? caption + "*" : caption;
}

void showCaption(QWidget& window, const QString& caption, bool modified) {
    if (window.windowTitle() != caption) {
        window.setWindowTitle(caption);
    }
    // The attribute alone: setWindowModified() wants a "[*]" in windowTitle().
    window.setAttribute(Qt::WA_WindowModified, modified);
    // Comes last, because setWindowTitle() gives the native window the bare caption and would wipe
    // out the star.
    if (QWindow* native = window.windowHandle()) {
        native->setTitle(markedCaption(caption, modified));
    }
}

}  // namespace tarn
