/*
 * Rebuilds a combo box; the final reset undoes Qt selecting the first entry added.
 */
#include "widgets/slot_list.h"

#include <QComboBox>

namespace tarn {

void fillSlotList(QComboBox* box, int count) {
    box->clear();
    for (int slot = 0; slot < count; ++slot) {
        box->addItem(QString("SLOT %1").arg(slot));
    }
    box->setCurrentIndex(-1);
}

}  // namespace tarn
