#include "app/port_dialog.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "seams/user_seam.h"
#include "serial/port_address.h"
#include "serial/port_assignments.h"
#include "ui_PORT.h"

namespace tarn {

namespace {

// Column numbers of deviceList, which must match the order of the columns in the form. The enum is
// unscoped so that they pass as the int that setText() takes.
enum Column { kDevice, kDescription, kManufacturer, kSerialNumber, kState };

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The device a path leads to, when it is a link that leads somewhere (a by-id name).
QString linkTarget(const QString& path) {
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a link whose target is missing, so a dangling link is
    // treated like a plain path and shown under its own name.
    const QString target = info.isSymLink() ? info.canonicalFilePath() : QString();
    return target == path ? QString() : target;
}

// Where a port leads, in the room under its choice: a link by the device it leads to, a
// long path cut in the middle; the whole path as the tip.
void showDevice(QLabel* label, const QString& path, int width) {
    const QString target = linkTarget(path);
    if (!target.isEmpty()) {
        label->setText(label->fontMetrics().elidedText(target, Qt::ElideMiddle, width));
        label->setToolTip(path + " \u2192 " + target);
        return;
    }
    const QString shown = label->fontMetrics().elidedText(path, Qt::ElideMiddle, width);
    label->setText(shown);
    // The tip appears only when the text was cut; otherwise it would repeat the label.
    label->setToolTip(shown == path ? QString() : path);
}

// The note under the path while the typed text cannot be assigned.
std::string unassignableNote(const std::string& text) {
    const PortAddress address = parsePortAddress(text);
    if (address.network()) {
        return text + ": " + address.problem + ".";
    }
    return "Give the device by its full path, such as /dev/ttyUSB0, or a device server's "
           "address, such as rfc2217://192.168.1.50:2217.";
}

// The note under the box, in the room the box has: a longer line (a long device name) is cut in
// the middle, the whole note its tip, so the dialog keeps its width whatever the choice leads to.
void showNote(QLabel* label, const QString& note, int width) {
    QStringList lines = note.split('\n');
    bool cut = false;
    for (QString& line : lines) {
        const QString shown = label->fontMetrics().elidedText(line, Qt::ElideMiddle, width);
        cut = cut || shown != line;
        line = shown;
    }
    label->setText(lines.join('\n'));
    label->setToolTip(cut ? note : QString());
}

}  // namespace

PortDialog::PortDialog(QWidget* parent, int comPort, int cpuMode, const PortSetup& ports, Ui& ui)
    : QDialog(parent),
      form_(std::make_unique<::Ui::PORT>()),
      ports_(ports),
      ui_(ui),
      selection_(comPort, cpuMode, ports.overrides, ports.saved()) {
    form_->setupUi(this);
    connect(form_->buttons, &QDialogButtonBox::accepted, this, &PortDialog::accept);
    connect(form_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter means OK from the moment the dialog exists, not only once it is shown.
    form_->buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    const QFontMetrics fm = fontMetrics();
    // Room for a device name such as /dev/ttyUSB10 under each choice; longer paths are cut
    // in the middle there and shown whole below.
    const int deviceWidth = fm.horizontalAdvance("/dev/serial/by-id/usb-FTDI");
    for (QLabel* label :
         {form_->com1Device, form_->com2Device, form_->com3Device, form_->com4Device}) {
        label->setMinimumWidth(deviceWidth);
    }
    form_->pathEdit->setMinimumWidth(
        fm.horizontalAdvance("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    form_->pathEdit->setToolTip(
        "A device path such as /dev/ttyUSB0, or a serial device server on the network:\n"
        "tcp://HOST:PORT (raw TCP: the server holds the line settings) or\n"
        "rfc2217://HOST:PORT (Telnet with COM port control: the line is set from here).");
    form_->deviceList->setMinimumHeight(fm.lineSpacing() * 6);
    // The note under the box has one to three lines by the choice: room for three, so the
    // dialog keeps its size as the choice changes.
    form_->resolutionNote->setMinimumHeight(fm.lineSpacing() * 3 +
                                            form_->resolutionNote->contentsMargins().top() +
                                            form_->resolutionNote->contentsMargins().bottom());
    form_->resolutionNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form_->deviceList->header()->setStretchLastSection(true);
    form_->deviceList->setSelectionMode(QAbstractItemView::SingleSelection);

    const bool canAssign = ports_.assignments != nullptr;
    form_->pathEdit->setEnabled(canAssign);
    form_->deviceList->setEnabled(canAssign);
    form_->refreshButton->setEnabled(canAssign && ports_.devices != nullptr);

    const auto com = comRadios();
    com[static_cast<std::size_t>(selection_.comPort())]->setChecked(true);
    (selection_.redundancy() ? form_->redundancyRadio : form_->singleRadio)->setChecked(true);
    for (int i = 0; i < kComPortCount; ++i) {
        connect(com[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                selection_.choose(i);
                showChoice();
            }
        });
    }
    connect(form_->redundancyRadio, &QRadioButton::toggled, this,
            [this](bool on) { selection_.setRedundancy(on); });
    connect(form_->pathEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        selection_.assign(selection_.comPort(), text.toStdString());
        showResolutions();
        selectListedDevice();
    });
    connect(form_->deviceList, &QTreeWidget::itemClicked, this, [this] { deviceChosen(); });
    connect(form_->deviceList, &QTreeWidget::itemActivated, this, [this] { deviceChosen(); });
    connect(form_->refreshButton, &QPushButton::clicked, this, [this] { refreshDevices(); });

    refreshDevices();
    showChoice();
}

// Defined here, where ui_PORT.h makes ::Ui::PORT a complete type, which the owning pointer needs
// to delete it.
PortDialog::~PortDialog() = default;

// The radios in port order, indexed from 0: entry 0 is COM 1.
std::array<QRadioButton*, kComPortCount> PortDialog::comRadios() const {
    return {form_->com1Radio, form_->com2Radio, form_->com3Radio, form_->com4Radio};
}

int PortDialog::chosenComPort() const {
    return selection_.acceptedComPort();
}

int PortDialog::chosenCpuMode() const {
    return selection_.acceptedCpuMode();
}

void PortDialog::refreshDevices() {
    // Without a source of devices the list is simply empty. devices_ and the rows are always
    // replaced together, because deviceChosen() and selectListedDevice() use a row number as an
    // index into devices_.
    devices_ = ports_.devices != nullptr ? ports_.devices->list() : std::vector<SerialDevice>{};
    showDevices();
}

void PortDialog::showDevices() {
    QSignalBlocker quiet(form_->deviceList);
    form_->deviceList->clear();
    for (const SerialDevice& d : devices_) {
        auto* item = new QTreeWidgetItem(form_->deviceList);
        item->setText(kDevice, qs(d.path));
        item->setText(kDescription, qs(d.description));
        item->setText(kManufacturer, qs(d.manufacturer));
        item->setText(kSerialNumber, qs(d.serialNumber));
        item->setText(kState, qs(inUseText(d)));
        if (!d.stableLink.empty()) {
            item->setToolTip(kDevice, qs(d.stableLink));
        }
    }
    // Every column as wide as its widest text, and the list as wide as its columns, so that
    // nothing hides behind a scroll bar (up to most of the screen).
    QTreeWidget* list = form_->deviceList;
    const int gap = 2 * fontMetrics().averageCharWidth();
    int total = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        list->resizeColumnToContents(c);
        list->setColumnWidth(c, list->columnWidth(c) + gap);
        total += list->columnWidth(c);
    }
    int width = total + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    if (const QScreen* screen = this->screen()) {
        // At most nine tenths of the usable screen width: on 1920 pixels the list asks for no more
        // than 1728.
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    }
    list->setMinimumWidth(width);
    selectListedDevice();
}

void PortDialog::deviceChosen() {
    const int row = form_->deviceList->indexOfTopLevelItem(form_->deviceList->currentItem());
    // With no current item the row is -1, and there is nothing to take over.
    if (row < 0 || row >= static_cast<int>(devices_.size())) {
        return;
    }
    // The by-id name stays the same when the adapter is plugged in elsewhere.
    form_->pathEdit->setText(qs(assignableName(devices_[static_cast<std::size_t>(row)])));
}

void PortDialog::selectListedDevice() {
    const std::string& held = selection_.assignment(selection_.comPort());
    QSignalBlocker quiet(form_->deviceList);
    form_->deviceList->clearSelection();
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        // An assignment may name the device by its path or by its stable link, so either one
        // matches. The test for empty keeps a port without an assignment from matching a device
        // that has no stable link.
        if (!held.empty() && (held == devices_[i].path || held == devices_[i].stableLink)) {
            QTreeWidgetItem* item = form_->deviceList->topLevelItem(static_cast<int>(i));
            form_->deviceList->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

void PortDialog::showChoice() {
    const int com = selection_.comPort();
    form_->deviceGroup->setTitle(QString("Device for COM %1").arg(com + 1));
    {
        QSignalBlocker quiet(form_->pathEdit);
        form_->pathEdit->setText(qs(selection_.assignment(com)));
    }
    // What an empty box means now: the option's or the variable's device, or the default one.
    const ResolvedPort fallback = selection_.unassignedResolution(com);
    form_->pathEdit->setPlaceholderText(
        QString("none: %1 is used (%2)").arg(qs(fallback.device), qs(sourceDetail(com, fallback))));
    showResolutions();
    selectListedDevice();
}

void PortDialog::showResolutions() {
    QLabel* devices[] = {form_->com1Device, form_->com2Device, form_->com3Device,
                         form_->com4Device};
    QLabel* sources[] = {form_->com1Source, form_->com2Source, form_->com3Source,
                         form_->com4Source};
    for (int i = 0; i < kComPortCount; ++i) {
        const ResolvedPort r = selection_.resolution(i);
        showDevice(devices[i], qs(r.device), devices[i]->minimumWidth());
        sources[i]->setText(qs(std::string(portSourceWord(r.source))));
    }

    const int com = selection_.comPort();
    const ResolvedPort r = selection_.resolution(com);
    if (ports_.assignments == nullptr) {
        form_->resolutionNote->setText("No device can be assigned here.");
        form_->resolutionNote->setToolTip({});
    } else if (selection_.firstUnassignable() == com) {
        form_->resolutionNote->setText(qs(unassignableNote(selection_.assignment(com))));
        form_->resolutionNote->setToolTip({});
    } else {
        QString note = QString("COM %1 uses %2 (%3).")
                           .arg(com + 1)
                           .arg(qs(r.device), qs(sourceDetail(com, r)));
        if (const QString target = linkTarget(qs(r.device)); !target.isEmpty()) {
            note += "\nThat is " + target + ".";
        }
        if (r.source == PortSource::Option || r.source == PortSource::Environment) {
            note += "\nThe device given here is used without that " +
                    QString(r.source == PortSource::Option ? "option." : "variable.");
        } else if (!r.address().network() && !QFileInfo::exists(qs(r.device))) {
            note += "\nThat device is not present now.";
        }
        // The room the box and the device list give the dialog anyway.
        showNote(form_->resolutionNote, note,
                 std::max(form_->pathEdit->minimumWidth(), form_->deviceList->minimumWidth()));
    }
}

void PortDialog::accept() {
    const int bad = selection_.firstUnassignable();
    if (bad >= 0) {
        comRadios()[static_cast<std::size_t>(bad)]->setChecked(true);
        const PortAddress address = parsePortAddress(selection_.assignment(bad));
        ui_.showMessage(address.network()
                            ? "The address of COM " + std::to_string(bad + 1) +
                                  " cannot be used: " + address.problem + "."
                            : "The device of COM " + std::to_string(bad + 1) +
                                  " must be given by its full path, such as /dev/ttyUSB0.",
                        "COM Port Selection", Icon::Warning);
        form_->pathEdit->setFocus();
        return;
    }
    const PortChanges changes = selection_.changes();
    const bool changed =
        std::any_of(changes.begin(), changes.end(), [](const auto& c) { return c.has_value(); });
    if (changed && ports_.assignments != nullptr && !ports_.assignments->assign(changes)) {
        ui_.showMessage("Can't keep the port assignment.\n" + ports_.assignments->failure(),
                        "COM Port Selection", Icon::Warning);
        return;
    }
    QDialog::accept();
}

// Runs the dialog modally. comPort and cpuMode supply the starting choice and receive the result;
// on Cancel they keep their values and the return is 0 instead of 1.
int runPortDialog(QWidget* parent, int& comPort, int& cpuMode, const PortSetup& ports, Ui& ui) {
    PortDialog dialog(parent, comPort, cpuMode, ports, ui);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    comPort = dialog.chosenComPort();
    // Redundancy starts again from CPU A.
    cpuMode = dialog.chosenCpuMode();
    return 1;
}

}  // namespace tarn
