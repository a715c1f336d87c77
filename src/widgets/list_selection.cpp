/*
 * Turns every index outside a combo box into -1, and reads a list through its selection model, so
 * a row that is current but not selected does not count.
 */
#include "widgets/list_selection.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>

namespace tarn {

void selectItem(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void refill(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
}

int selectedRow(const QListWidget* list) {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace tarn
