#pragma once

// The desktop's "modified" marker in the main window's caption: shown while the document
// counts as changed, that is while closing the window would ask whether to save it.

#include <QString>

#include "document/frame_document.h"

namespace Ui {
class RoDodozi;
}

class QWidget;

namespace tarn {

// Whether the document counts as changed with the pane as it stands: the change test on a
// copy of both documents with the pane read into it. The working copy itself takes the pane
// only when a command reads it, so the pane's rules keep their timing.
bool changedWithPane(const ::Ui::RoDodozi& form, const Documents& docs);

// The title the desktop shows: `caption`, followed by "*" while modified (as a "[*]" at
// the caption's end would give).
QString markedCaption(const QString& caption, bool modified);

// Sets `window`'s caption: windowTitle() gives exactly `caption` and isWindowModified()
// `modified`, while the title on the desktop carries the marker. Called again once the
// window's native window exists, which takes the bare caption when it is made.
void showCaption(QWidget& window, const QString& caption, bool modified);

}  // namespace tarn
