/*
 * Builds the status tip of a command whose window is not available, such as "Not available yet:
 * this version has no port selection window." for EditorWindow::Port.
 */
#include "app/editor_dialogs.h"

namespace tarn {

// The switch has no default, so a value outside the enumeration keeps the empty name and the
// sentence ends in "has no .". A new enumerator needs a case here with a name that reads well
// after "has no", without an article and without a full stop, since the template adds both.
QString missingWindowTip(EditorWindow window) {
    const char* name = "";
    switch (window) {
        case EditorWindow::SegmentEditor:
            name = "segment editor";
            break;
        case EditorWindow::ReadWrite:
            name = "Read/Write window";
            break;
        case EditorWindow::Verify:
            name = "Verify window";
            break;
        case EditorWindow::RunStop:
            name = "Run/Stop window";
            break;
        case EditorWindow::OperationMode:
            name = "operation mode window";
            break;
        case EditorWindow::SystemInfo:
            name = "flash memory information window";
            break;
        case EditorWindow::LibraryWrite:
            name = "library write window";
            break;
        case EditorWindow::LibraryOpen:
            name = "library file chooser";
            break;
        case EditorWindow::ReceiveMonitor:
            name = "receive monitor";
            break;
        case EditorWindow::SendMonitor:
            name = "send monitor";
            break;
        case EditorWindow::Port:
            name = "port selection window";
            break;
        case EditorWindow::About:
            name = "About box";
            break;
    }
    return QString("Not available yet: this version has no %1.").arg(name);
}

}  // namespace tarn
