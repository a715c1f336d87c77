/*
 * Fills the two setup forms from a settings record, and reads the widgets back into a new record.
 * The run functions show a dialog modally and copy that record to the caller only on acceptance.
 * List positions double as stored values, so the order of the entries must match the tables that
 * decode them.
 */
#include "monitor/monitor_setup_dialogs.h"

#include <QPushButton>

#include "ui_MONITORGATE.h"
#include "ui_MTR2PARA.h"

namespace tarn {

namespace {

// Selects the entry after the list is filled, as an index has no item to refer to before that. An
// index past the end selects entry 0, the same fallback the settings code uses when it decodes.
template <std::size_t N>
void fill(QComboBox* list, const std::array<std::string_view, N>& entries, std::uint8_t index) {
    for (std::string_view e : entries) {
        list->addItem(QString::fromLatin1(e.data(), static_cast<qsizetype>(e.size())));
    }
    list->setCurrentIndex(index < N ? index : 0);
}

// Qt reports -1 when nothing is selected; clamping to 0 keeps the cast from turning that into 255.
std::uint8_t indexOf(const QComboBox* list) {
    return static_cast<std::uint8_t>(std::max(0, list->currentIndex()));
}

void connectButtons(QDialog* dialog, QDialogButtonBox* buttons) {
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

}  // namespace

MonitorGateDialog::MonitorGateDialog(QWidget* parent, const ReceiveMonitorSettings& settings)
    : QDialog(parent), form_(std::make_unique<::Ui::MONITORGATE>()) {
    // setupUi() creates the widgets, so everything below depends on it having run.
    form_->setupUi(this);
    connectButtons(this, form_->buttons);
    // Items are added in slot order, so an item's index is its slot number and chosen() can store
    // the index directly.
    for (int slot = 0; slot < 56; ++slot) {
        form_->slotList->addItem(QString::asprintf("SLOT %d", slot));
    }
    form_->slotList->setCurrentIndex(settings.slot < 56 ? settings.slot : 0);
    (settings.channel == kChannel232 ? form_->rs232Radio : form_->rs422Radio)->setChecked(true);
}

// Defined here, where the form class is complete: the header only declares it forward, and
// unique_ptr needs the full type to delete it.
MonitorGateDialog::~MonitorGateDialog() = default;

ReceiveMonitorSettings MonitorGateDialog::chosen() const {
    ReceiveMonitorSettings s;
    s.slot = static_cast<std::uint16_t>(std::max(0, form_->slotList->currentIndex()));
    s.channel = form_->rs232Radio->isChecked() ? kChannel232 : kChannel422;
    return s;
}

MonitorParameterDialog::MonitorParameterDialog(QWidget* parent, const SendMonitorSettings& s)
    : QDialog(parent), form_(std::make_unique<::Ui::MTR2PARA>()) {
    form_->setupUi(this);
    connectButtons(this, form_->buttons);
    fill(form_->baudList, kSendBaudEntries, s.baud);
    fill(form_->dataBitList, kSendDataBitEntries, s.dataBits);
    fill(form_->parityList, kSendParityEntries, s.parity);
    fill(form_->stopBitList, kSendStopBitEntries, s.stopBits);
}

MonitorParameterDialog::~MonitorParameterDialog() = default;

SendMonitorSettings MonitorParameterDialog::chosen() const {
    SendMonitorSettings s;
    s.baud = indexOf(form_->baudList);
    s.stopBits = indexOf(form_->stopBitList);
    s.parity = indexOf(form_->parityList);
    s.dataBits = indexOf(form_->dataBitList);
    return s;
}

int runMonitorGateDialog(QWidget* parent, ReceiveMonitorSettings& settings) {
    MonitorGateDialog dialog(parent, settings);
    // Leaving before the assignment is what keeps the caller's record unchanged on Cancel.
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    settings = dialog.chosen();
    return 1;
}

int runMonitorParameterDialog(QWidget* parent, SendMonitorSettings& settings) {
    MonitorParameterDialog dialog(parent, settings);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    settings = dialog.chosen();
    return 1;
}

}  // namespace tarn
