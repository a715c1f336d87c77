#pragma once

// The "Open Lib" chooser: an open-file dialog titled "Open Lib File" for "Library File
// (*.LIB)", existing files only, with the read-only "File De&scription:" box (template
// "OpenSaveDlg") below its file list. The box shows the loaded library's description when
// the chooser opens, then that of each file the user moves to in the list ("Not Lib File!"
// for a file without the library signature). A name typed into the name box is not examined.

#include <QFileDialog>
#include <memory>
#include <string>

namespace Ui {
class OpenSaveDlg;
}

class QLineEdit;

namespace tarn {

class Ui;
struct LibraryState;

class LibraryChooser : public QFileDialog {
    Q_OBJECT

  public:
    LibraryChooser(QWidget* parent, const LibraryState& library);
    ~LibraryChooser() override;

    QLineEdit* descriptionBox() const;

  private:
    void examine(const QString& path);

    std::unique_ptr<::Ui::OpenSaveDlg> extra_;
};

// "Open Lib": runs the chooser and loads the confirmed file (examined itself, whatever the
// list showed). True when a library was loaded into `library`; a cancelled chooser or a file
// without the signature leaves it as it was, a file that cannot be loaded says why.
bool runOpenLibrary(QWidget* parent, Ui& ui, LibraryState& library);

}  // namespace tarn
