#include "app/basic_pane.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <array>

#include "editing/frame_summary.h"
#include "document/parameter_words.h"
#include "document/serial_settings.h"
#include "ui_RoDodozi.h"
#include "widgets/latin1_text.h"
#include "widgets/list_selection.h"

namespace tarn {

namespace {

// The list texts of the document's vocabulary as the controls take them.
QStringList texts(std::span<const std::string_view> items) {
    QStringList list;
    for (std::string_view item : items) {
        list << QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size()));
    }
    return list;
}

QString text(std::string_view item) {
    return QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size()));
}

void removeHighBaud(QComboBox* baud) {
    if (baud->count() > kHighBaudItem) {
        bool wasSelected = baud->currentIndex() == kHighBaudItem;
        baud->removeItem(kHighBaudItem);
        // The removed item leaves the list without selection instead of moving it.
        if (wasSelected) {
            baud->setCurrentIndex(-1);
        }
    }
}

void insertHighBaud(QComboBox* baud) {
    if (baud->count() == kHighBaudItem) {
        int current = baud->currentIndex();
        baud->insertItem(kHighBaudItem, text(baudItems(kChannel422)[kHighBaudItem]));
        baud->setCurrentIndex(current);
    }
}

void setInitCommandEnabled(::Ui::RoDodozi& form, bool enabled) {
    form.initCommandLabel->setEnabled(enabled);
    form.initCommandEdit->setEnabled(enabled);
}

}  // namespace

QString frameListLine(const FrameDocument& doc, int index) {
    return QString("%1 %2").arg(index).arg(textFromBytes(doc.record(index).name()));
}

namespace {

std::array<QLabel*, kSlotCount> segmentLabels(const ::Ui::RoDodozi& form) {
    return {form.sg1Label, form.sg2Label, form.sg3Label, form.sg4Label,
            form.sg5Label, form.sg6Label, form.sg7Label, form.sg8Label};
}

// The labels as they stand, and set from a summary.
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

// The Type list keeps the width of its longest items when the channel changes.
void keepTypeListWidth(::Ui::RoDodozi& form) {
    for (std::uint16_t channel : {kChannel232, kChannel422}) {
        form.typeList->addItems(texts(lineTypeItems(channel)));
        form.typeList->addItems(texts(switchedLineTypeItems(channel)));
    }
    form.typeList->setMinimumWidth(form.typeList->sizeHint().width());
    form.typeList->clear();
}

}  // namespace

void showFrameSummary(::Ui::RoDodozi& form, const FrameDocument& working, int index) {
    // Start from the labels as they stand: a BCC rule without a name keeps the text shown.
    FrameSummary labels = summaryLabels(form);
    showFrameSummary(labels, working.record(index));
    setSummaryLabels(form, labels);
}

std::array<QWidget*, kTabRingSize> tabRing(const ::Ui::RoDodozi& form) {
    return {form.stationList, form.typeList,     form.baudList,         form.dataBitsList,
            form.parityList,  form.stopBitsList, form.monitor4x32Radio, form.monitor16x20Radio,
            form.rs232Radio,  form.rs422Radio,   form.frameList};
}

void preparePaneControls(::Ui::RoDodozi& form, const QFontMetrics& fm, int scrollBarWidth) {
    form.frameList->setMinimumWidth(fm.horizontalAdvance("63 MMMMMMMMMMMMMMM") +
                                    2 * fm.averageCharWidth() + scrollBarWidth);
    form.frameList->setMinimumHeight(fm.lineSpacing() * 10);
    keepTypeListWidth(form);
    // The document keeps single-byte texts: offer only characters that have one.
    form.initCommandEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression("[\\x{20}-\\x{7E}\\x{A0}-\\x{FF}]*"), form.initCommandEdit));
    form.initCommandEdit->setMinimumWidth(fm.horizontalAdvance(QString(24, 'M')) / 2);
    const int summaryWidth = std::max({fm.horizontalAdvance("Header:[DLE][DLE][DLE]["),
                                       fm.horizontalAdvance("Tailer:[DLE][DLE][DLE]["),
                                       fm.horizontalAdvance("BCC: 2'S COMPLEMENT"),
                                       fm.horizontalAdvance("Tx/Rx: Receive")});
    for (QLabel* label : form.summaryGroup->findChildren<QLabel*>()) {
        label->setMinimumWidth(summaryWidth);
    }
}

void initPaneLists(::Ui::RoDodozi& form, const FrameDocument& working) {
    form.stationLabel->setText("Station: ");
    form.typeLabel->setText("Type: ");
    form.initCommandLabel->setText("Init Command:");
    form.baudLabel->setText("Baud Rate:");
    form.dataBitsLabel->setText("Data Bit: ");
    form.parityLabel->setText("Parity: ");
    form.stopBitsLabel->setText("Stop Bit: ");
    form.monitor4x32Radio->setText(text(kMonitorEntryItems[0]));
    form.monitor16x20Radio->setText(text(kMonitorEntryItems[1]));
    form.frameListLabel->setText("Frame List");
    form.rs232Radio->setText(text(channelName(kChannel232)));
    form.rs422Radio->setText(text(channelName(kChannel422)));

    // "76800" only when the channel is 422 (any other channel gets the RS-232C rates here).
    refill(form.baudList,
           texts(baudItems(working.channel() == kChannel422 ? kChannel422 : kChannel232)));
    refill(form.dataBitsList, texts(kDataBitItems));
    refill(form.parityList, texts(kParityItems));
    refill(form.stopBitsList, texts(kStopBitItems));
    refill(form.typeList, texts(lineTypeItems(working.channel())));
}

void fillStationList(::Ui::RoDodozi& form) {
    QStringList stations;
    for (int i = 0; i < kStationCount; ++i) {
        stations << QString::fromStdString(stationItem(i));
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
    form.typeList->addItems(texts(lineTypeItems(working.channel())));
    if (working.channel() != kChannel232) {
        insertHighBaud(form.baudList);
    }
    selectItem(form.typeList, static_cast<int>(working.lineType()) - 1);

    form.initCommandEdit->setText(textFromBytes(working.initCommand()));
    setInitCommandEnabled(form, working.lineType() == 2 && working.channel() == kChannel232);

    setSummaryLabels(form, resetFrameSummary());

    // 0xFFFF leaves the four lists without selection.
    const SerialChoice serial =
        decodeSerialSettings(working.serialSettings()).value_or(SerialChoice{});
    selectItem(form.baudList, serial.baud);
    selectItem(form.dataBitsList, serial.dataBits);
    selectItem(form.parityList, serial.parity);
    selectItem(form.stopBitsList, serial.stopBits);

    form.frameList->clear();
    for (int i = 0; i < kRecordCount; ++i) {
        form.frameList->addItem(frameListLine(working, i));
    }
    form.frameList->clearSelection();
    form.frameList->setCurrentRow(-1);

    form.rs232Radio->setChecked(working.channel() == kChannel232);
    form.rs422Radio->setChecked(working.channel() == kChannel422);
}

void readPane(const ::Ui::RoDodozi& form, FrameDocument& working) {
    int station = form.stationList->currentIndex();
    working.setStation(station < 0 ? 255 : static_cast<std::uint8_t>(station));
    working.setMonitorEntry(form.monitor4x32Radio->isChecked() ? 0 : 1);
    working.setLineType(static_cast<std::uint16_t>(form.typeList->currentIndex() + 1));

    if (working.lineType() == 2 && working.channel() == kChannel232) {
        working.setInitCommand(bytesFromText(form.initCommandEdit->text()));
    }

    working.setSerialSettings(
        encodeSerialSettings({form.baudList->currentIndex(), form.dataBitsList->currentIndex(),
                              form.parityList->currentIndex(), form.stopBitsList->currentIndex()}));

    working.setChannel(form.rs232Radio->isChecked() ? kChannel232 : kChannel422);
}

void rs232Clicked(::Ui::RoDodozi& form, FrameDocument& working) {
    form.rs232Radio->setChecked(true);
    form.rs422Radio->setChecked(false);
    if (working.channel() == kChannel422) {
        working.setChannel(kChannel232);
        refill(form.typeList, texts(switchedLineTypeItems(kChannel232)));
        form.typeList->setCurrentIndex(0);
        removeHighBaud(form.baudList);
    }
}

void rs422Clicked(::Ui::RoDodozi& form, FrameDocument& working) {
    form.rs232Radio->setChecked(false);
    form.rs422Radio->setChecked(true);
    if (working.channel() == kChannel232) {
        working.setChannel(kChannel422);
        refill(form.typeList, texts(switchedLineTypeItems(kChannel422)));
        form.typeList->setCurrentIndex(0);
        setInitCommandEnabled(form, false);
        insertHighBaud(form.baudList);
    }
}

void typeNotified(::Ui::RoDodozi& form, const FrameDocument& working) {
    setInitCommandEnabled(form,
                          form.typeList->currentIndex() == 1 && working.channel() == kChannel232);
}

}  // namespace tarn
