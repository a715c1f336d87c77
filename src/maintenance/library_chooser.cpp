#include "maintenance/library_chooser.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeView>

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
    // Qt's own smallest size cuts the places beside the list and the file dates short: the
    // dialog starts wider, the dates take the room they need and the places keep theirs.
    resize(sizeHint().expandedTo(QSize(800, 460)));
    if (auto* list = findChild<QTreeView*>("treeView")) {
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (auto* split = findChild<QSplitter*>("splitter")) {
        split->setSizes({160, width() - 160});
    }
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
