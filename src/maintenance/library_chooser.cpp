#include "maintenance/library_chooser.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

#include "maintenance/library_file.h"
#include "maintenance/library_state.h"
#include "ui_OpenSaveDlg.h"
#include "widgets/latin1_text.h"

namespace tarn {

LibraryChooser::LibraryChooser(QWidget* parent, const LibraryState& library)
    : QFileDialog(parent), extra_(std::make_unique<::Ui::OpenSaveDlg>()) {
    // The description box goes into the dialog's own layout, so the dialog must be Qt's.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setWindowTitle("Open Lib File");
    setNameFilter("Library File (*.LIB) (*.lib *.LIB)");
    setDefaultSuffix("lib");
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (library.loaded) {
        setDirectory(QFileInfo(QString::fromStdString(library.path)).absolutePath());
    }

    auto* extra = new QWidget(this);
    extra_->setupUi(extra);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(extra, grid->rowCount(), 0, 1, grid->columnCount());
    }
    extra_->descriptionBox->setText(textFromBytes(library.description));
    connect(this, &QFileDialog::currentChanged, this, &LibraryChooser::examine);
}

LibraryChooser::~LibraryChooser() = default;

QLineEdit* LibraryChooser::descriptionBox() const {
    return extra_->descriptionBox;
}

void LibraryChooser::examine(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return;  // a folder in the list is not a file to examine
    }
    extra_->descriptionBox->setText(textFromBytes(chooserDescription(examineLibraryFile(path))));
}

bool runOpenLibrary(QWidget* parent, Ui& ui, LibraryState& library) {
    LibraryChooser chooser(parent, library);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return false;
    }
    return loadLibraryFile(ui, library, chooser.selectedFiles().first()) == LibraryLoad::Loaded;
}

}  // namespace tarn
