// The Open and Save As dialogs of frame files.

#include "app/file_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include "editor_fixture.h"

namespace tarn::test {
namespace {

// Drives the Open and Save As dialogs as a user would and checks both how they are set up and
// which path comes back. The first test configures a bare dialog for each kind and reads its state
// without showing it. The others queue a handler for the modal dialog and then call openPath or
// saveAsPath, in that order because the handler has to be waiting when the dialog appears.
// RecordingUi supplies the scripted answers and keeps the questions asked.
TEST(FileDialogsTest, FiltersDefaultExtensionAndConfirmations) {
    QTemporaryDir dir;
    // The file is never created; only its directory is compared below.
    const QString current = dir.filePath("old.frm");
    for (FrameFileDialog kind : {FrameFileDialog::Open, FrameFileDialog::SaveAs}) {
        QFileDialog d;
        configureFrameFileDialog(d, kind, current);
        EXPECT_EQ(d.defaultSuffix(), "frm");
        EXPECT_EQ(d.fileMode(), QFileDialog::AnyFile);  // Open may name a file to create
        EXPECT_EQ(d.directory().absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_EQ(d.acceptMode(), kind == FrameFileDialog::Open ? QFileDialog::AcceptOpen
                                                                : QFileDialog::AcceptSave);
        EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));

        // What the user sees in the type list, the first one chosen.
        auto* types = d.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) {
            shown << types->itemText(i);
        }
        EXPECT_EQ(shown,
                  QStringList({"Frame Files (*.FRM)", "ASCII Files (*.ASC)", "All Files (*.*)"}));
        EXPECT_EQ(types->currentIndex(), 0);
        EXPECT_TRUE(d.selectedNameFilter().startsWith("Frame Files"));
    }
}

// Accepts a file dialog with `name` typed into it.
void typeAndAccept(QWidget* modal, const QString& name) {
    auto* d = qobject_cast<QFileDialog*>(modal);
    // A failed ASSERT leaves only this helper, so the calling test runs on.
    ASSERT_NE(d, nullptr);
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    // Called by name because accept() is protected in QFileDialog.
    QMetaObject::invokeMethod(d, "accept");
}

void acceptWith(const QString& name) {
    // Captures the name by value, since the handler runs after acceptWith has returned.
    whenModalOpens([name](QWidget* modal) { typeAndAccept(modal, name); });
}

TEST(FileDialogsTest, OpenAsksBeforeCreatingAndAddsTheExtension) {
    QTemporaryDir dir;
    RecordingUi ui;
    QtFileDialogs dialogs(nullptr, ui);

    // No to "create?" goes back to the dialog, which is then cancelled.
    ui.answers = {Answer::No};
    const QString fresh = dir.filePath("fresh");
    // Two handlers, one per showing: the first types the name, the second cancels the dialog that
    // No brings back, hence the empty path.
    whenModalsOpen({[fresh](QWidget* modal) { typeAndAccept(modal, fresh); },
                    [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); }});
    EXPECT_EQ(dialogs.openPath(dir.filePath("old.frm")), QString());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Open");
    EXPECT_EQ(ui.messages[0].icon, Icon::Question);
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
    // The question already carries the extension: "fresh" was typed, "fresh.frm" is asked about.
    EXPECT_TRUE(QString::fromStdString(ui.messages[0].text).contains("fresh.frm"));

    // Yes takes the new name.
    ui.answers = {Answer::Yes};
    acceptWith(dir.filePath("fresh"));
    EXPECT_EQ(dialogs.openPath(QString()), dir.filePath("fresh.frm"));

    // An existing file is taken without a question.
    QFile f(dir.filePath("there.frm"));
    // Opening for writing creates the file; its content does not matter here.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Drops the earlier questions, so the empty check below covers this call alone.
    ui.messages.clear();
    acceptWith(dir.filePath("there.frm"));
    EXPECT_EQ(dialogs.openPath(QString()), dir.filePath("there.frm"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(FileDialogsTest, SaveAsGivesTheChosenName) {
    QTemporaryDir dir;
    RecordingUi ui;
    QtFileDialogs dialogs(nullptr, ui);
    acceptWith(dir.filePath("saved"));
    EXPECT_EQ(dialogs.saveAsPath(QString()), dir.filePath("saved.frm"));
    whenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    // Cancel yields an empty path; QString equality does not tell null from empty.
    EXPECT_EQ(dialogs.saveAsPath(QString()), QString());
}

}  // namespace
}  // namespace tarn::test
