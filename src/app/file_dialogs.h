#pragma once

// The Open and Save As dialogs of frame files, behind a seam so that the file commands can
// be driven without a person at the screen.

#include <QString>

#include "app/window_owned.h"
#include "document/history_record.h"
#include "seams/user_seam.h"

class QFileDialog;
class QWidget;

namespace tarn {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path, or an empty string when the user cancels. Both dialogs
    // open with `current` filled in. The Open dialog accepts a name that does not exist only
    // after asking whether to create it; Save As asks before overwriting a file.
    virtual QString openPath(const QString& current) = 0;
    virtual QString saveAsPath(const QString& current) = 0;
};

enum class FrameFileDialog { Open, SaveAs };

// Filters, default extension and confirmations shared by both dialogs.
void configureFrameFileDialog(QFileDialog& dialog, FrameFileDialog kind, const QString& current);

// The dialogs of the editor: Qt's own file dialog (its confirmations and filters behave the
// same on every desktop), with the create question asked through `ui`.
class QtFileDialogs : public FileDialogs, public WindowOwned {
  public:
    QtFileDialogs(QWidget* owner, Ui& ui) : owner_(owner), ui_(ui) {}
    void setOwner(QWidget* owner) override { owner_ = owner; }
    QString openPath(const QString& current) override;
    QString saveAsPath(const QString& current) override;

  private:
    QWidget* owner_;
    Ui& ui_;
};

// Fills `path` and `title` of the history record from a chosen file's path of any length;
// false when the choice is empty. The title is the file's name, cut to what the record holds.
bool storeChoice(const QString& chosen, HistoryRecord& history);

// Runs a dialog and fills `path` and `title` of the history record from the choice; false
// when the user cancels.
bool runOpenDialog(FileDialogs& dialogs, HistoryRecord& history);
bool runSaveAsDialog(FileDialogs& dialogs, HistoryRecord& history);

}  // namespace tarn
