// The command table itself: rows a menu, the dispatch and the enabling can rely on, what the
// enabling rules mean, and that each command opens the window its row names, in front of
// the main window.

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <map>
#include <set>
#include <string>

#include "app/command_table.h"
#include "app/menu_states.h"
#include "editor_fixture.h"

namespace tarn::test {
namespace {

bool hasItem(const CommandRow& row) {
    return row.menu != MenuPlace::KeysOnly && row.menu != MenuPlace::NoItem;
}

TEST(CommandTableTest, EveryRowCanBeFoundAndSaysWhatItsMenuNeeds) {
    std::set<int> ids;
    std::set<std::string> keys;
    for (const CommandRow& row : commandTable()) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(ids.insert(row.id).second) << "a number used twice";
        EXPECT_EQ(findCommand(row.id), &row);
        // An item has a text; a command without one has no text and no shortcut to show.
        EXPECT_EQ(row.text != nullptr, hasItem(row));
        if (!hasItem(row)) {
            EXPECT_EQ(row.keys, nullptr);
            EXPECT_FALSE(row.separatorBefore);
        }
        // A command that opens a window runs; one that does nothing is only greyed.
        if (row.window != nullptr) {
            EXPECT_NE(row.run, nullptr);
        }
        EXPECT_EQ(row.run == nullptr, row.menu == MenuPlace::NoItem);
        if (row.keys != nullptr) {
            const QList<QKeySequence> parsed =
                QKeySequence::listFromString(QString::fromLatin1(row.keys));
            EXPECT_FALSE(parsed.isEmpty());
            for (const QKeySequence& key : parsed) {
                EXPECT_FALSE(key.isEmpty()) << row.keys;
                EXPECT_TRUE(keys.insert(key.toString().toStdString()).second)
                    << "a key used twice: " << key.toString().toStdString();
            }
        }
    }
    EXPECT_EQ(findCommand(0), nullptr);
    EXPECT_EQ(findCommand(9999), nullptr);
}

TEST(CommandTableTest, EachEnablingRuleFollowsItsCondition) {
    struct Case {
        MenuConditions conditions;
        std::map<Enabling, bool> allowed;
    };
    using enum Enabling;
    const Case cases[] = {
        {{},
         {{Always, true},
          {NotConnected, true},
          {Connected, false},
          {LibraryLoaded, false},
          {CanUndo, false},
          {CanRedo, false}}},
        {{.connected = true},
         {{Always, true},
          {NotConnected, false},
          {Connected, true},
          {LibraryLoaded, false},
          {CanUndo, false},
          {CanRedo, false}}},
        {{.libraryLoaded = true},
         {{NotConnected, true}, {Connected, false}, {LibraryLoaded, true}}},
        {{.canUndo = true}, {{CanUndo, true}, {CanRedo, false}}},
        {{.canRedo = true}, {{CanUndo, false}, {CanRedo, true}}},
    };
    for (const Case& c : cases) {
        for (const auto& [rule, allowed] : c.allowed) {
            EXPECT_EQ(allows(rule, c.conditions), allowed) << static_cast<int>(rule);
        }
    }
    // A command's enabling is its row's rule; a number without a row is never enabled.
    EXPECT_TRUE(commandEnabled(cmd::kConnect, {}));
    EXPECT_FALSE(commandEnabled(cmd::kConnect, {.connected = true}));
    EXPECT_TRUE(commandEnabled(cmd::kSpare112, {.connected = true}));
    EXPECT_FALSE(commandEnabled(cmd::kSpare113, {}));
    EXPECT_FALSE(commandEnabled(9999, {.connected = true}));
}

class CommandWindowsTest : public EditorTest {};

// Whether `modal` is the window built from template `name` (the library chooser is Qt's
// file dialog with the template's part added).
bool builtFrom(QWidget* modal, const char* name) {
    return modal->objectName() == name || modal->findChild<QWidget*>(name) != nullptr;
}

TEST_F(CommandWindowsTest, EachCommandOpensTheWindowOfItsRowInFrontOfTheMainWindow) {
    state.library.loaded = true;  // Flash Write's window needs a library
    start();
    window->show();
    port.answer(ack("y79"));
    window->command(cmd::kConnect);
    ASSERT_TRUE(link().connected());
    int windows = 0;
    for (const CommandRow& row : commandTable()) {
        if (row.window == nullptr) {
            continue;
        }
        SCOPED_TRACE(row.window);
        ++windows;
        if (row.id == cmd::kEnter) {
            form().frameList->setFocus();
        }
        QString seen;
        bool inFront = false;
        whenModalOpens([&](QWidget* modal) {
            seen = builtFrom(modal, row.window) ? QString(row.window) : modal->objectName();
            inFront = modal->parentWidget() == window;
            qobject_cast<QDialog*>(modal)->reject();
        });
        window->command(row.id);
        EXPECT_EQ(seen.toStdString(), row.window) << row.id;
        EXPECT_TRUE(inFront) << row.id;
    }
    // Segment editor, Read, Write, Verify, Run/Stop, mode, information, library write,
    // library chooser, the two monitors' setup, Port and About.
    EXPECT_EQ(windows, 13);
}

}  // namespace
}  // namespace tarn::test
