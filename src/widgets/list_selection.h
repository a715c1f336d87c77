#pragma once

// Selecting in the lists of the windows: an item number the list does not have leaves it
// without a selection (a stored value out of range shows as nothing chosen, never as some
// other item).

#include <QStringList>

class QComboBox;
class QListWidget;

namespace tarn {

// Selects item `index`, or nothing when the list has no such item.
void selectItem(QComboBox* box, int index);
// Empties the list and adds `items`. A combo box selects its first item by itself when it
// is filled from empty; callers state the selection they want right afterwards.
void refill(QComboBox* box, const QStringList& items);
// The selected row of a single-selection list, or -1.
int selectedRow(const QListWidget* list);

}  // namespace tarn
