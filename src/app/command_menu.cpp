/*
 * Fills the menus in two passes over the command table: the first notes the action that led each
 * menu beforehand, the second creates the actions and inserts them in front of it. Each action is
 * a child of the window and carries its row's number. A second call for the same window would add
 * the items again.
 */
#include "app/command_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <map>

#include "ui_RoDodozi.h"

namespace tarn {

QMenu* menuAt(::Ui::RoDodozi& form, MenuPlace place) {
    switch (place) {
        case MenuPlace::File:
            return form.menuFile;
        case MenuPlace::Edit:
            return form.menuEdit;
        case MenuPlace::Online:
            return form.menuOnline;
        case MenuPlace::FlashMemory:
            return form.menuFlashMemory;
        case MenuPlace::Option:
            return form.menuOption;
        case MenuPlace::Monitor:
            return form.menuMonitor;
        case MenuPlace::Help:
            return form.menuHelp;
        case MenuPlace::KeysOnly:
        case MenuPlace::NoItem:
            return nullptr;
    }
    return nullptr;
}

void addCommandActions(::Ui::RoDodozi& form, QWidget& window) {
    // What the template put in each menu itself stays below the items (Online's submenu).
    std::map<QMenu*, QAction*> templateFirst;
    // This pass must finish before anything is inserted, or a new item could be taken for the
    // template's first one. An empty menu gives null, and insertAction() with null appends.
    for (const CommandRow& row : commandTable()) {
        if (QMenu* menu = menuAt(form, row.menu)) {
            templateFirst.try_emplace(menu, menu->actions().value(0, nullptr));
        }
    }
    for (const CommandRow& row : commandTable()) {
        if (row.menu == MenuPlace::KeysOnly) {
            continue;
        }
        auto* action = new QAction(&window);
        action->setObjectName(QString("action%1").arg(row.id));
        action->setProperty("commandId", row.id);
        if (row.text != nullptr) {
            action->setText(QString::fromUtf8(row.text));
        }
        if (row.keys != nullptr) {
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(row.keys)));
        }
        // A NoItem row has no menu, so its action exists only as a child of the window, where it
        // can still be enabled and greyed.
        if (QMenu* menu = menuAt(form, row.menu)) {
            QAction* before = templateFirst[menu];
            if (row.separatorBefore) {
                menu->insertSeparator(before);
            }
            menu->insertAction(before, action);
        }
    }
}

}  // namespace tarn
