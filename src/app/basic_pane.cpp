/*
 * Moves the basic parameters between the working document and the controls. initPaneLists and
 * fillStationList fill the lists, showDocument selects what the document holds, and readPane
 * writes the controls back. List positions carry the meaning: an item's index is its stored code,
 * or one less for the type, so the order of the lists must not change. The radio handlers write
 * the channel at once, since the type list, the 76800 entry and the init command field depend on
 * it.
 */
#include "app/basic_pane.h"

#include <QComboBox>
#include <array>

#include "document/parameter_words.h"
#include "ui_RoDodozi.h"

namespace tarn {

namespace {

constexpr int kHighBaudIndex = 8;  // "76800", offered only on the RS-422 side

// The position is the value kept in the low four bits of the serial settings: "9600" is 5.
const QStringList kBaudRates = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"};

// The second RS-232C type reads differently depending on who filled the list.
const QStringList kTypes232Shown = {"Null Modem", "Dial-Up Modem", "Dedicated Modem"};
const QStringList kTypes232Switched = {"Null Modem", "Dial-up Modem", "Dedicated Modem"};
const QStringList kTypes422 = {"RS 422", "RS 485"};

// Selects `index`, or nothing when the list has no such item.
void selectItem(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// A combo box selects its first item by itself when it is filled from empty; every caller
// here states the selection it wants right afterwards.
void refill(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
}

void removeHighBaud(QComboBox* baud) {
    if (baud->count() > kHighBaudIndex) {
        bool wasSelected = baud->currentIndex() == kHighBaudIndex;
        baud->removeItem(kHighBaudIndex);
        // The removed item leaves the list without selection instead of moving it.
        if (wasSelected) {
            baud->setCurrentIndex(-1);
        }
    }
}

void insertHighBaud(QComboBox* baud) {
    // Only a list of exactly the eight common rates takes the entry, so it is not added twice.
    if (baud->count() == kHighBaudIndex) {
        int current = baud->currentIndex();
        baud->insertItem(kHighBaudIndex, "76800");
        baud->setCurrentIndex(current);
    }
}

void setInitCommandEnabled(::Ui::RoDodozi& form, bool enabled) {
    form.initCommandLabel->setEnabled(enabled);
    form.initCommandEdit->setEnabled(enabled);
}

}  // namespace

QString textFromBytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The inverse of textFromBytes: Latin-1 maps each byte to one character, so every byte value
// survives the round trip, while characters outside Latin-1 do not.
std::string bytesFromText(const QString& text) {
    return text.toLatin1().toStdString();
}

QString frameListLine(const FrameDocument& doc, int index) {
    return QString("%1 %2").arg(index).arg(textFromBytes(doc.record(index).name()));
}

namespace {

// In slot order, so that position n matches `segments[n]` of a FrameSummary.
std::array<QLabel*, kSlotCount> segmentLabels(const ::Ui::RoDodozi& form) {
    return {form.sg1Label, form.sg2Label, form.sg3Label, form.sg4Label,
            form.sg5Label, form.sg6Label, form.sg7Label, form.sg8Label};
}

}  // namespace

FrameSummary summaryLabels(const ::Ui::RoDodozi& form) {
    FrameSummary labels;
    labels.txRx = bytesFromText(form.txRxLabel->text());
    labels.header = bytesFromText(form.headerLabel->text());
    auto sg = segmentLabels(form);
    for (std::size_t n = 0; n < sg.size(); ++n) {
        labels.segments[n] = bytesFromText(sg[n]->text());
    }
    labels.tail = bytesFromText(form.tailLabel->text());
    labels.bcc = bytesFromText(form.bccLabel->text());
    return labels;
}

void setSummaryLabels(::Ui::RoDodozi& form, const FrameSummary& labels) {
    form.txRxLabel->setText(textFromBytes(labels.txRx));
    form.headerLabel->setText(textFromBytes(labels.header));
    auto sg = segmentLabels(form);
    for (std::size_t n = 0; n < sg.size(); ++n) {
        sg[n]->setText(textFromBytes(labels.segments[n]));
    }
    form.tailLabel->setText(textFromBytes(labels.tail));
    form.bccLabel->setText(textFromBytes(labels.bcc));
}

void resetSummary(::Ui::RoDodozi& form) {
    setSummaryLabels(form, resetFrameSummary());
}

// Makes no selection of its own; a filled box stands on its first item until showDocument sets it.
void initPaneLists(::Ui::RoDodozi& form, const FrameDocument& working) {
    form.stationLabel->setText("Station: ");
    form.typeLabel->setText("Type: ");
    form.initCommandLabel->setText("Init Command:");
    form.baudLabel->setText("Baud Rate:");
    form.dataBitsLabel->setText("Data Bit: ");
    form.parityLabel->setText("Parity: ");
    form.stopBitsLabel->setText("Stop Bit: ");
    form.monitor4x32Radio->setText("4x32");
    form.monitor16x20Radio->setText("16x20");
    form.frameListLabel->setText("Frame List");
    form.rs232Radio->setText("RS232 side");
    form.rs422Radio->setText("RS422 side");

    refill(form.baudList, kBaudRates);
    if (working.channel() == kChannel422) {
        form.baudList->addItem("76800");
    }
    refill(form.dataBitsList, {"7", "8"});
    refill(form.parityList, {"None", "Odd", "Even"});
    refill(form.stopBitsList, {"1", "2"});
    refill(form.typeList, working.channel() == kChannel232 ? kTypes232Shown : kTypes422);
}

void fillStationList(::Ui::RoDodozi& form) {
    QStringList stations;
    // Station numbers start at 0, so the index is the number itself: "07" is item 7.
    for (int i = 0; i < kStationCount; ++i) {
        stations << QString::asprintf("%02d", i);
    }
    refill(form.stationList, stations);
    form.stationList->setCurrentIndex(0);
}

void showDocument(::Ui::RoDodozi& form, const FrameDocument& working) {
    selectItem(form.stationList, working.station());

    if (working.monitorEntry() == 0) {
        form.monitor4x32Radio->setChecked(true);
    } else {
        form.monitor16x20Radio->setChecked(true);
    }

    form.typeList->clear();
    removeHighBaud(form.baudList);
    if (working.channel() == kChannel232) {
        form.typeList->addItems(kTypes232Shown);
    } else {
        form.typeList->addItems(kTypes422);
        insertHighBaud(form.baudList);
    }
    // Types are stored from 1, so a stored 0 becomes -1 and selects nothing. The cast comes first
    // to keep the subtraction signed.
    selectItem(form.typeList, static_cast<int>(working.lineType()) - 1);

    form.initCommandEdit->setText(textFromBytes(working.initCommand()));
    // Only the dial-up type on the RS-232 side takes an init command; readPane stores it under the
    // same condition.
    setInitCommandEnabled(form, working.lineType() == 2 && working.channel() == kChannel232);

    resetSummary(form);

    std::uint16_t s = working.serialSettings();
    if (s == kSerialNotSet) {
        form.baudList->setCurrentIndex(-1);
        form.dataBitsList->setCurrentIndex(-1);
        form.parityList->setCurrentIndex(-1);
        form.stopBitsList->setCurrentIndex(-1);
    } else {
        // For example, 0x35 gives baud index 5 ("9600"), bit 0x10 set for 8 data bits, 0x20
        // without 0x40 for odd parity, and 0x80 clear for 1 stop bit. A baud index the list lacks,
        // such as 8 on RS-232, selects nothing.
        selectItem(form.baudList, s & 0x0F);
        selectItem(form.dataBitsList, (s & 0x10) ? 1 : 0);
        selectItem(form.parityList, (s & 0x20) == 0 ? 0 : ((s & 0x40) == 0 ? 1 : 2));
        selectItem(form.stopBitsList, (s & 0x80) ? 1 : 0);
    }

    form.frameList->clear();
    for (int i = 0; i < kRecordCount; ++i) {
        form.frameList->addItem(frameListLine(working, i));
    }
    form.frameList->clearSelection();
    form.frameList->setCurrentRow(-1);

    form.rs232Radio->setChecked(working.channel() == kChannel232);
    form.rs422Radio->setChecked(working.channel() == kChannel422);
}

// The type must be stored before the init command test, which reads it back from the document.
// That test uses the channel already in the document; the radios are read only at the end.
void readPane(const ::Ui::RoDodozi& form, FrameDocument& working) {
    int station = form.stationList->currentIndex();
    working.setStation(station < 0 ? 255 : static_cast<std::uint8_t>(station));
    working.setMonitorEntry(form.monitor4x32Radio->isChecked() ? 0 : 1);
    working.setLineType(static_cast<std::uint16_t>(form.typeList->currentIndex() + 1));

    // Otherwise the stored command stays, whatever the field shows.
    if (working.lineType() == 2 && working.channel() == kChannel232) {
        working.setInitCommand(bytesFromText(form.initCommandEdit->text()));
    }

    int baud = form.baudList->currentIndex();
    int dataBits = form.dataBitsList->currentIndex();
    int parity = form.parityList->currentIndex();
    int stopBits = form.stopBitsList->currentIndex();
    std::uint16_t settings = kSerialNotSet;
    // The word stays "not set" only when all four lists are without a selection. Otherwise a
    // missing data bits or stop bits choice is -1, not 0, and sets its bit like the second item,
    // while missing parity counts as none.
    if (baud >= 0 || dataBits >= 0 || parity >= 0 || stopBits >= 0) {
        // A missing baud selection counts as -1 and so fills every bit.
        int word = baud;
        word |= dataBits != 0 ? 0x10 : 0;
        word |= parity == 1 ? 0x20 : (parity == 2 ? 0x60 : 0);
        word |= stopBits != 0 ? 0x80 : 0;
        // Indexes 5, 1, 1 and 0 give 0x05 | 0x10 | 0x20 = 0x35, the word showDocument takes apart.
        settings = static_cast<std::uint16_t>(word);
    }
    working.setSerialSettings(settings);

    working.setChannel(form.rs232Radio->isChecked() ? kChannel232 : kChannel422);
}

void rs232Clicked(::Ui::RoDodozi& form, FrameDocument& working) {
    form.rs232Radio->setChecked(true);
    form.rs422Radio->setChecked(false);
    // A click on the side already in use leaves the type and baud choice alone. After a real
    // switch the init command field needs no call: it is disabled on the RS-422 side, and the
    // first type keeps it so.
    if (working.channel() == kChannel422) {
        working.setChannel(kChannel232);
        refill(form.typeList, kTypes232Switched);
        form.typeList->setCurrentIndex(0);
        removeHighBaud(form.baudList);
    }
}

void rs422Clicked(::Ui::RoDodozi& form, FrameDocument& working) {
    form.rs232Radio->setChecked(false);
    form.rs422Radio->setChecked(true);
    if (working.channel() == kChannel232) {
        working.setChannel(kChannel422);
        refill(form.typeList, kTypes422);
        form.typeList->setCurrentIndex(0);
        // Needed because the dial-up type may have been selected until now, with the field
        // enabled.
        setInitCommandEnabled(form, false);
        insertHighBaud(form.baudList);
    }
}

// Judges by the list, not by the stored type, which stays behind until readPane runs. Index 1 is
// type 2.
void typeNotified(::Ui::RoDodozi& form, const FrameDocument& working) {
    setInitCommandEnabled(form,
                          form.typeList->currentIndex() == 1 && working.channel() == kChannel232);
}

}  // namespace tarn
