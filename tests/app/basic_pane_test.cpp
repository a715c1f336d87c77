// The basic parameters pane: filling the controls, reading them back, channel and Type.

#include "app/basic_pane.h"

#include <QKeyEvent>
#include <QStringList>

#include "editor_fixture.h"

namespace tarn::test {
namespace {

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

class PaneTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        start();
    }
    // The working copy. What a test sets here reaches the controls only with show(), and what it
    // sets in the controls comes back only with read(); the channel radios alone write to it at
    // once.
    FrameDocument& doc() { return state.docs.working; }
    void show() { showDocument(form(), doc()); }
    void read() { readPane(form(), doc()); }
};

struct RoundTrip {
    const char* name;
    std::uint16_t channel;
    std::uint8_t station;
    std::uint8_t monitorEntry;
    std::uint16_t lineType;
    std::uint16_t serial;
    // What the document holds after showDocument then readPane.
    std::uint16_t channelBack;
    // 255 when the list shows no selection, as for station 40, which is beyond its 32 items.
    std::uint8_t stationBack;
    std::uint8_t monitorBack;
    // The list's index plus one, so no selection gives 0. Type 3 on the RS-422 side, which has two
    // types, therefore comes back as 0.
    std::uint16_t lineTypeBack;
    std::uint16_t serialBack;
};

// The low four bits of the serial word are the index in the baud list, 0x10 is 8 data bits, 0x60
// holds the parity and 0x80 is 2 stop bits. 0x0045 is thus baud index 5 with parity bits 10; these
// show as no parity, so 0x40 is gone and 0x0005 comes back.
const RoundTrip kRoundTrips[] = {
    {"defaults", 232, 0, 0, 1, 0x0015, 232, 0, 0, 1, 0x0015},
    {"every field set", 232, 31, 1, 3, 0x00F7, 232, 31, 1, 3, 0x00F7},
    {"nothing chosen", 232, 5, 0, 2, 0xFFFF, 232, 5, 0, 2, 0xFFFF},
    {"station above 31", 232, 40, 0, 1, 0x0015, 232, 255, 0, 1, 0x0015},
    {"monitor entry 7 reads as 16x20", 232, 1, 7, 1, 0x0015, 232, 1, 1, 1, 0x0015},
    {"odd parity", 422, 2, 0, 2, 0x0023, 422, 2, 0, 2, 0x0023},
    {"parity bits 10 read as none", 232, 0, 0, 1, 0x0045, 232, 0, 0, 1, 0x0005},
    {"76800 on the RS-422 side", 422, 0, 0, 1, 0x0098, 422, 0, 0, 1, 0x0098},
    {"76800 has no item on RS-232C", 232, 0, 0, 1, 0x0018, 232, 0, 0, 1, 0xFFFF},
    {"type out of range", 422, 0, 0, 3, 0x0015, 422, 0, 0, 0, 0x0015},
    {"type none", 232, 0, 0, 0, 0x0015, 232, 0, 0, 0, 0x0015},
    {"channel 0 stores 422", 0, 0, 0, 1, 0x0015, 422, 0, 0, 1, 0x0015},
};

// One window and one document serve all rows. That works because each row sets all five fields
// before show(), so nothing is left over from the row before.
TEST_F(PaneTest, ShowThenReadRoundTrips) {
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        doc().setChannel(c.channel);
        doc().setStation(c.station);
        doc().setMonitorEntry(c.monitorEntry);
        doc().setLineType(c.lineType);
        doc().setSerialSettings(c.serial);
        show();
        read();
        EXPECT_EQ(doc().channel(), c.channelBack);
        EXPECT_EQ(doc().station(), c.stationBack);
        EXPECT_EQ(doc().monitorEntry(), c.monitorBack);
        EXPECT_EQ(doc().lineType(), c.lineTypeBack);
        EXPECT_EQ(doc().serialSettings(), c.serialBack);
    }
}

// Taken bit by bit, 0xFFFF would select 8 data bits and 2 stop bits. The empty lists show that it
// is recognised as a whole.
TEST_F(PaneTest, SerialNotSetShowsFourEmptyLists) {
    doc().setSerialSettings(0xFFFF);
    show();
    EXPECT_EQ(form().baudList->currentIndex(), -1);
    EXPECT_EQ(form().dataBitsList->currentIndex(), -1);
    EXPECT_EQ(form().parityList->currentIndex(), -1);
    EXPECT_EQ(form().stopBitsList->currentIndex(), -1);

    // Choosing only a baud rate stores 8 data bits, no parity and 2 stop bits with it.
    form().baudList->setCurrentIndex(5);
    read();
    // 0x95 in all: the baud index goes in unchanged, and no parity adds no bit.
    EXPECT_EQ(doc().serialSettings(), 0x0005 | 0x10 | 0x80);
}

// The other three lists have a value to fall back on when empty, the baud rate has none. Without
// it their selections are not stored either.
TEST_F(PaneTest, MissingBaudMakesTheWholeWordNotSet) {
    show();
    form().baudList->setCurrentIndex(-1);
    read();
    EXPECT_EQ(doc().serialSettings(), 0xFFFF);
}

// 32 is the first number without an item, since the list stands for stations 0 to 31. The count
// shows that no item was added for it.
TEST_F(PaneTest, StationAboveThirtyOneShowsNoSelection) {
    doc().setStation(32);
    show();
    EXPECT_EQ(form().stationList->currentIndex(), -1);
    EXPECT_EQ(form().stationList->count(), 32);
}

TEST_F(PaneTest, ShowDocumentFillsTypeAndBaudByChannel) {
    doc().setChannel(232);
    show();
    EXPECT_EQ(items(form().typeList),
              QStringList({"Null Modem", "Dial-Up Modem", "Dedicated Modem"}));
    EXPECT_EQ(form().baudList->count(), 8);
    EXPECT_TRUE(form().rs232Radio->isChecked());
    EXPECT_FALSE(form().rs422Radio->isChecked());

    // The same controls are filled a second time, so the exact lists also prove that the old items
    // are replaced and not added to.
    doc().setChannel(422);
    show();
    EXPECT_EQ(items(form().typeList), QStringList({"RS 422", "RS 485"}));
    EXPECT_EQ(items(form().baudList), QStringList({"300", "600", "1200", "2400", "4800", "9600",
                                                   "19200", "38400", "76800"}));
    EXPECT_FALSE(form().rs232Radio->isChecked());
    EXPECT_TRUE(form().rs422Radio->isChecked());

    // A channel word that is neither shows neither radio checked.
    doc().setChannel(0);
    // The RS-422 radio is still checked from the show() before, so this also covers clearing a
    // checked radio.
    show();
    EXPECT_FALSE(form().rs232Radio->isChecked());
    EXPECT_FALSE(form().rs422Radio->isChecked());
}

TEST_F(PaneTest, InitCommandOnlyForDialUpOnRs232) {
    doc().setChannel(232);
    doc().setLineType(2);
    doc().setInitCommand("ATDT123");
    show();
    EXPECT_TRUE(form().initCommandEdit->isEnabled());
    EXPECT_TRUE(form().initCommandLabel->isEnabled());
    EXPECT_EQ(form().initCommandEdit->text(), "ATDT123");
    form().initCommandEdit->setText("ATZ0");
    read();
    EXPECT_EQ(doc().initCommand(), "ATZ0");

    // Another type: the field is greyed, its text neither stored nor cleared.
    form().typeList->setCurrentIndex(2);
    EXPECT_FALSE(form().initCommandEdit->isEnabled());
    EXPECT_FALSE(form().initCommandLabel->isEnabled());
    form().initCommandEdit->setText("CHANGED");
    read();
    EXPECT_EQ(doc().lineType(), 3);
    EXPECT_EQ(doc().initCommand(), "ATZ0");

    // Back to dial-up: enabled again.
    form().typeList->setCurrentIndex(1);
    EXPECT_TRUE(form().initCommandEdit->isEnabled());

    // On the RS-422 side the text stays visible but greyed.
    doc().setChannel(422);
    // Type 2 is the second item of either list: Dial-Up Modem on RS-232C, RS 485 here. The number
    // alone must not enable the field; the channel counts as well.
    doc().setLineType(2);
    show();
    EXPECT_FALSE(form().initCommandEdit->isEnabled());
    // show() writes the field from the document again, so the "CHANGED" that was never stored is
    // gone.
    EXPECT_EQ(form().initCommandEdit->text(), "ATZ0");
}

// The type has to be dial-up before read(), or the text would not be stored at all. Only the
// stored result is compared, so it does not matter whether the field or readPane cuts the 30
// characters to 23.
TEST_F(PaneTest, InitCommandKeepsAtMostTwentyThreeCharacters) {
    doc().setLineType(2);
    show();
    form().initCommandEdit->setText(QString(30, 'A'));
    read();
    EXPECT_EQ(doc().initCommand(), std::string(23, 'A'));
}

TEST_F(PaneTest, InitCommandTakesOnlySingleByteCharacters) {
    doc().setLineType(2);
    show();
    form().initCommandEdit->clear();
    // Each character is typed as its own key press, so a refused one drops out alone and its
    // neighbours stay. The euro sign, U+20AC, has no Latin-1 byte; the e with acute accent is two
    // bytes in UTF-8 but the single byte E9 in the document. The Z also ends the hex escape before
    // it, which a letter from A to F would extend.
    for (QChar ch : QString::fromUtf8("AT\xE2\x82\xAC\xC3\xA9Z")) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(form().initCommandEdit, &key);
    }
    EXPECT_EQ(form().initCommandEdit->text(), QString::fromUtf8("AT\xC3\xA9Z"));
    read();
    EXPECT_EQ(doc().initCommand(), "AT\xE9Z");
}

TEST_F(PaneTest, SwitchToRs232WithHighBaudLeavesNoBaudSelection) {
    doc().setChannel(422);
    doc().setSerialSettings(0x0018);  // 76800, 8 data bits
    show();
    ASSERT_EQ(form().baudList->currentText(), "76800");

    // 76800 is index 8, which only the RS-422 list of nine rates has. The switch does not fall
    // back to the nearest rate but selects none, and read() then gives up the whole word, the 8
    // data bits included.
    form().rs232Radio->click();
    EXPECT_EQ(doc().channel(), 232);  // the channel reaches the document at once
    EXPECT_EQ(form().baudList->count(), 8);
    EXPECT_EQ(form().baudList->currentIndex(), -1);
    EXPECT_TRUE(form().rs232Radio->isChecked());
    EXPECT_FALSE(form().rs422Radio->isChecked());
    read();
    EXPECT_EQ(doc().serialSettings(), 0xFFFF);
}

TEST_F(PaneTest, SwitchSelectsFirstTypeAndSpellsDialUpDifferently) {
    doc().setChannel(422);
    doc().setLineType(2);
    show();
    form().rs232Radio->click();
    // The radio's click fills the list with "Dial-up", showDocument with "Dial-Up". Other tests
    // use the difference to tell which of the two filled it.
    EXPECT_EQ(items(form().typeList),
              QStringList({"Null Modem", "Dial-up Modem", "Dedicated Modem"}));
    EXPECT_EQ(form().typeList->currentIndex(), 0);
    EXPECT_EQ(doc().lineType(), 2);  // only readPane stores the type
    read();
    EXPECT_EQ(doc().lineType(), 1);

    doc().setLineType(2);
    // Setting the type in the document does not move the list, so the item is selected by hand.
    // Starting from index 1 makes the return to index 0 after the next switch visible.
    form().typeList->setCurrentIndex(1);
    EXPECT_TRUE(form().initCommandEdit->isEnabled());
    form().rs422Radio->click();
    EXPECT_EQ(doc().channel(), 422);
    EXPECT_EQ(items(form().typeList), QStringList({"RS 422", "RS 485"}));
    EXPECT_EQ(form().typeList->currentIndex(), 0);
    EXPECT_FALSE(form().initCommandEdit->isEnabled());
    EXPECT_FALSE(form().initCommandLabel->isEnabled());
    EXPECT_EQ(form().baudList->itemText(8), "76800");
}

// The two baud lists differ only in the 76800 at the end, so 19200 is index 6 in both and the
// selection fits either way.
TEST_F(PaneTest, SwitchKeepsTheBaudSelectionOfTheOtherRates) {
    doc().setChannel(232);
    doc().setSerialSettings(0x0016);  // 19200
    show();
    form().rs422Radio->click();
    EXPECT_EQ(form().baudList->currentText(), "19200");
    form().rs232Radio->click();
    EXPECT_EQ(form().baudList->currentText(), "19200");
}

// A radio that is already checked still emits clicked, so the handler has to notice that the
// channel stays the same. Otherwise the type would jump back to the first item.
TEST_F(PaneTest, ClickingTheChannelInEffectChangesNothing) {
    doc().setChannel(232);
    doc().setLineType(3);
    show();
    form().rs232Radio->click();
    EXPECT_TRUE(form().rs232Radio->isChecked());
    EXPECT_FALSE(form().rs422Radio->isChecked());
    EXPECT_EQ(form().typeList->currentIndex(), 2);
    // A refill by the click would have left "Dial-up" here.
    EXPECT_EQ(form().typeList->itemText(1), "Dial-Up Modem");

    doc().setChannel(422);
    doc().setLineType(2);
    show();
    form().rs422Radio->click();
    EXPECT_TRUE(form().rs422Radio->isChecked());
    EXPECT_EQ(form().typeList->currentIndex(), 1);
    EXPECT_EQ(form().baudList->count(), 9);
}

TEST_F(PaneTest, FrameListLinesAndNoSelection) {
    doc().record(7).setName("POLL");
    show();
    ASSERT_EQ(form().frameList->count(), 64);
    // The space after the number stays even when the record has no name.
    EXPECT_EQ(form().frameList->item(0)->text(), "0 ");
    EXPECT_EQ(form().frameList->item(7)->text(), "7 POLL");
    EXPECT_EQ(form().frameList->item(63)->text(), "63 ");
    EXPECT_TRUE(form().frameList->selectedItems().isEmpty());
}

TEST_F(PaneTest, ShowDocumentResetsTheSummary) {
    doc().record(2).setName("A");
    show();
    form().frameList->setCurrentRow(2);
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx: Send");
    EXPECT_EQ(form().sg1Label->text(), "SG1: null");
    show();
    // The texts are compared to the last space: the reset leaves "Tx/Rx:" without one, but
    // "Header: " and "BCC: " with one.
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx:");
    EXPECT_EQ(form().headerLabel->text(), "Header: ");
    EXPECT_EQ(form().sg8Label->text(), "SG8:");
    EXPECT_EQ(form().tailLabel->text(), "Tailer:");
    EXPECT_EQ(form().bccLabel->text(), "BCC: ");
}

TEST_F(PaneTest, SummaryOfADamagedDirection) {
    doc().record(4).setName("FOUR");  // defined: an undefined record reads as new
    doc().record(5).setName("FIVE");
    doc().record(4).setTxRx(9);
    show();
    form().frameList->setCurrentRow(4);
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx: ?");
    doc().record(5).setTxRx(0);
    form().frameList->setCurrentRow(5);
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx: ");
}

TEST_F(PaneTest, SummaryKeepsTheBccTextForAnUnnamedRule) {
    RecordView r = doc().record(1);
    r.setName("ONE");
    doc().record(2).setName("TWO");
    r.tail()[0] = 3;    // ETX
    r.tail()[1] = 254;  // the BCC
    r.bcc().setRule(3);
    show();
    form().frameList->setCurrentRow(1);
    EXPECT_EQ(form().bccLabel->text(), "BCC: SUM 2");
    doc().record(2).tail()[0] = 254;
    doc().record(2).bcc().setRule(42);
    form().frameList->setCurrentRow(2);
    EXPECT_EQ(form().bccLabel->text(), "BCC: SUM 2");
}

}  // namespace
}  // namespace tarn::test
