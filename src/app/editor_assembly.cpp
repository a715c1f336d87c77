/*
 * Builds the editor in member order, each part taking references to earlier ones: link controller,
 * main window, dialogs.
 */
#include "app/editor_assembly.h"

#include "app/file_dialogs.h"
#include "app/window_owned.h"
#include "seams/user_seam.h"

namespace tarn {

EditorAssembly::EditorAssembly(const EditorParts& parts)
    : parts_(parts),
      link_(parts.state, parts.port, parts.clock, parts.ui),
      window_(parts.state, parts.ui, parts.files, link_),
      dialogs_(parts.state, parts.ui, link_, window_, window_) {
    // The dialogs need the window to be constructed, so the window can only receive them
    // afterwards.
    window_.setDialogs(dialogs_);
    setOwners(&window_);
}

EditorAssembly::~EditorAssembly() {
    // Runs before the members are destroyed, so the front end's parts let go of the window while
    // it still exists.
    setOwners(nullptr);
}

void EditorAssembly::useDialogs(EditorDialogs& dialogs) {
    window_.setDialogs(dialogs);
}

void EditorAssembly::setOwners(QWidget* owner) {
    for (WindowOwned* part :
         {dynamic_cast<WindowOwned*>(&parts_.ui), dynamic_cast<WindowOwned*>(&parts_.files)}) {
        if (part != nullptr) {
            part->setOwner(owner);
        }
    }
}

}  // namespace tarn
