// The capture buffer, the live display, the paging maths and the window rules of the
// monitors, without a window.

#include <gtest/gtest.h>

#include <numeric>
#include <tuple>

#include "monitor/capture_buffer.h"
#include "monitor/live_display.h"
#include "monitor/monitor_names.h"
#include "monitor/monitor_session.h"
#include "monitor/page_view.h"
#include "recording_display.h"

namespace tarn::test {
namespace {

// The values start again at 0 after 255, so up to 256 bytes each value tells its own position.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = static_cast<std::uint8_t>(i);
    }
    return v;
}

TEST(CaptureBufferTest, StoresAcrossItsEndDroppingTheRestAndKeepsChunkTimes) {
    CaptureBuffer buffer(10);
    ASSERT_TRUE(buffer.ok());
    EXPECT_EQ(buffer.store(counting(6), 100), 6u);
    // The return value is what was stored, not what was offered; a caller has to compare the two
    // to learn of a loss.
    EXPECT_EQ(buffer.store(counting(6), 250), 4u);  // 4 fit, 2 dropped
    EXPECT_EQ(buffer.store(counting(3), 300), 0u);
    EXPECT_TRUE(buffer.full());
    EXPECT_EQ(buffer.count(), 10u);
    EXPECT_EQ(buffer.at(5), 5);
    // The second batch begins at position 6 with its own 0, and position 9 holds its fourth byte,
    // 3.
    EXPECT_EQ(buffer.at(6), 0);
    EXPECT_EQ(buffer.at(9), 3);
    // A chunk is first position, length and time. The second one has length 4, not 6, so the
    // lengths add up to the count, and the store that found the buffer full left no chunk.
    EXPECT_EQ(buffer.chunks(), (std::vector<CaptureChunk>{{0, 6, 100}, {6, 4, 250}}));
    buffer.reset();
    EXPECT_EQ(buffer.count(), 0u);
    EXPECT_TRUE(buffer.chunks().empty());

    CaptureBuffer full;
    EXPECT_EQ(full.capacity(), 1'000'000u);
    EXPECT_EQ(full.at(999'999), 0);  // zeroed
    EXPECT_FALSE(CaptureBuffer::unobtained().ok());
    // Without memory a store takes nothing and returns 0, just as a full buffer does; ok() is what
    // tells the two apart.
    EXPECT_EQ(CaptureBuffer::unobtained().store(counting(3), 0), 0u);
}

TEST(PageViewTest, CellsInBothModes) {
    struct Case {
        std::uint8_t byte;
        const char* ascii;
        const char* hex;
    };
    // Every cell ends in a space. Bytes from 0x18 to 0x1F without a name show the control picture
    // at U+2400 plus the byte, and 0x7F shows U+2421. 0x80, 0x9F and the soft hyphen 0xAD, which
    // would leave no visible mark, show U+FFFD. 0xE9 and 0xFE show their Latin-1 letters.
    const Case cases[] = {
        {0x02, "sx ", "02 "},
        {0xFF, "ER ", "ff "},
        {'A', "A ", "41 "},
        {0x00, "nl ", "00 "},
        {0x0D, "cr ", "0d "},
        {0x17, "eb ", "17 "},
        {0x15, "nk ", "15 "},
        {' ', "  ", "20 "},
        // No name: visible stand-ins, never nothing.
        {0x18, "\u2418 ", "18 "},
        {0x1B, "\u241B ", "1b "},
        {0x1F, "\u241F ", "1f "},
        {0x7F, "\u2421 ", "7f "},
        {0x80, "\uFFFD ", "80 "},
        {0x9F, "\uFFFD ", "9f "},
        {0xAD, "\uFFFD ", "ad "},
        {0xE9, "\u00E9 ", "e9 "},
        {0xFE, "\u00FE ", "fe "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellText(c.byte, DisplayMode::Ascii), c.ascii) << int(c.byte);
        EXPECT_EQ(cellText(c.byte, DisplayMode::Hex), c.hex) << int(c.byte);
    }
    const char* names[] = {"nl", "sh", "sx", "ex", "et", "eq", "ak", "bl", "bs", "ht", "lf", "vt",
                           "ff", "cr", "so", "s1", "de", "d1", "d2", "d3", "d4", "nk", "sn", "eb"};
    for (int b = 0; b < 256; ++b) {
        // Names end at 23. The ER shown for 0xFF is therefore not a monitorName, which is empty
        // for that byte.
        EXPECT_EQ(monitorName(static_cast<std::uint8_t>(b)), b < 24 ? names[b] : "") << b;
        EXPECT_FALSE(cellGlyph(static_cast<std::uint8_t>(b), DisplayMode::Ascii).empty()) << b;
    }
    EXPECT_EQ(ruler(DisplayMode::Ascii), "_______5_______10_______15_______20");
    EXPECT_EQ(ruler(DisplayMode::Hex), "___________5___________10__________15__________20");
}

// The count is of the pages "Next" can reach: a full last page has an empty one after it.
TEST(PageViewTest, PageCountAndPlaceBesideTheCurrentPage) {
    // The count is the shown bytes divided by 400, rounded down, plus 1: 399 gives 1, 400 gives 2,
    // 5000 gives 13 and a full buffer 2501.
    const std::tuple<std::uint32_t, std::uint32_t, const char*> cases[] = {
        {0, 0, "of 1, from byte 000000"},
        {0, 399, "of 1, from byte 000000"},
        {0, 400, "of 2, from byte 000000"},
        {400, 401, "of 2, from byte 000400"},
        {4800, 5000, "of 13, from byte 004800"},
        {800, 850, "of 3, from byte 000800"},
        {999'600, 1'000'000, "of 2501, from byte 999600"},
    };
    for (const auto& [start, shown, text] : cases) {
        EXPECT_EQ(pagePlaceText(start, shown), text) << start << " " << shown;
        // The last page the count names is the last one Next reaches.
        const std::uint32_t last = (pageCount(shown) - 1) * kPageBytes;
        // The test for 0 comes first because the numbers are unsigned: with a single page, last -
        // kPageBytes would wrap round to a huge start. For 5000 bytes last is 4800, reached by
        // Next from 4400.
        EXPECT_TRUE(last == 0 || canPageNext(last - kPageBytes, shown)) << shown;
        EXPECT_FALSE(canPageNext(last, shown)) << shown;
    }
}

TEST(PageViewTest, PageLinesReachOnlyTheShownBytes) {
    EXPECT_TRUE(pageLines(0, 0).empty());
    // Only 400 to 799 belong to this page although 850 bytes are shown, so it has 20 full lines,
    // the last one starting at 780.
    auto lines = pageLines(400, 850);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front().first, 400u);
    EXPECT_EQ(lines.back().first, 780u);
    EXPECT_EQ(lines.back().count, 20u);
    lines = pageLines(800, 850);
    // The 50 bytes left on the third page make lines at 800, 820 and 840, the last with 10 bytes.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].first, 840u);
    EXPECT_EQ(lines[2].count, 10u);
    EXPECT_TRUE(pageLines(1200, 850).empty());
}

// The live display is built on the buffer and the display, so it is declared after them. Storing
// bytes shows nothing by itself; a test does that through live.
class LiveDisplayTest : public ::testing::Test {
  protected:
    void store(std::size_t n) {
        std::vector<std::uint8_t> bytes(n, 'A');
        buffer.store(bytes, 0);
    }
    CaptureBuffer buffer;
    RecordingDisplay display;
    LiveDisplay live{buffer, display};
};

TEST_F(LiveDisplayTest, TheFourHundredAndFirstByteStartsPageTwoAtZeroPercent) {
    live.begin();
    EXPECT_EQ(display.page, 1u);
    EXPECT_EQ(display.percent, 0u);
    store(401);
    for (int i = 0; i < 400; ++i) {
        live.showOne(DisplayMode::Ascii);
    }
    // A full page stays up until another byte has to be shown, so the break to page two comes with
    // byte 401 and not with byte 400.
    EXPECT_EQ(display.page, 1u);
    EXPECT_EQ(display.text.size(), 400u * 2 + 20);  // "A " each, a line break every 20
    EXPECT_EQ(display.text.substr(0, 42), "A A A A A A A A A A A A A A A A A A A A \nA");
    EXPECT_EQ(live.pageFill(), 400u);
    live.showOne(DisplayMode::Ascii);
    EXPECT_EQ(display.page, 2u);
    // The percent is taken from the start of the page: 400 of 1,000,000 is below one percent and
    // gives 0.
    EXPECT_EQ(display.percent, 0u);
    // The new page cleared the text, so only the byte that started it is there.
    EXPECT_EQ(display.text, "A ");
    EXPECT_EQ(live.pageStart(), 400u);
    EXPECT_EQ(live.pageFill(), 1u);
    EXPECT_EQ(live.columnCount(), 1u);
    EXPECT_EQ(live.displayCount(), 401u);
    EXPECT_FALSE(live.pending());
    live.showOne(DisplayMode::Ascii);  // nothing pending: nothing shown
    EXPECT_EQ(live.displayCount(), 401u);
}

TEST_F(LiveDisplayTest, BufferPercentOneAtPageTwentySixAndNinetyNineOnTheLastPage) {
    live.begin();
    store(kCaptureSize);
    EXPECT_FALSE(live.showAllPending(DisplayMode::Hex));  // reached the end of the buffer
    EXPECT_EQ(live.displayCount(), kCaptureSize);
    // The percent each new page showed: 0 up to page 25, 1 from page 26 (start 10,000).
    ASSERT_EQ(display.percents.size(), 2500u);
    EXPECT_EQ(display.percents[24], 0u);  // page 25
    EXPECT_EQ(display.percents[25], 1u);  // page 26
    // The last page starts at 999,600, which is 99.96 percent and is cut to 99; since a page
    // reports its start, 100 does not appear.
    EXPECT_EQ(display.percents.back(), 99u);
    EXPECT_EQ(display.page, 2500u);
    EXPECT_EQ(display.clears, 2500);
}

TEST_F(LiveDisplayTest, ShowAllPendingCatchesUpAndShowOneShowsOne) {
    live.begin();
    store(45);
    EXPECT_TRUE(live.showOne(DisplayMode::Hex));
    EXPECT_EQ(display.text, "41 ");
    EXPECT_TRUE(live.showAllPending(DisplayMode::Hex));
    EXPECT_EQ(live.displayCount(), 45u);
    // 45 bytes are two full lines and 5 more, hence column 5 here and two line breaks below.
    EXPECT_EQ(live.columnCount(), 5u);
    EXPECT_EQ(std::count(display.text.begin(), display.text.end(), '\n'), 2);
    std::vector<std::uint32_t> order(45);
    std::iota(order.begin(), order.end(), 0u);
    // Each byte was shown once and in order, although the first went through showOne and the rest
    // through showAllPending.
    EXPECT_EQ(display.indexes, order);
}

class SessionTest : public ::testing::Test {
  protected:
    // Goes through a whole capture the way a capture loop would, leaving all n bytes shown and the
    // session stopped. It has to be called in Monitor mode: in View mode pressStart returns true
    // and the first check fails.
    void capture(std::size_t n) {
        EXPECT_FALSE(session.pressStart());
        session.beginCapture();
        std::vector<std::uint8_t> bytes(n, 'x');
        session.buffer().store(bytes, 0);
        session.live().begin();
        session.live().showAllPending(session.displayMode());
        session.pressStop();
    }
    RecordingDisplay display;
    MonitorSession session{MonitorKind::Send, display};
};

TEST_F(SessionTest, EnablingThroughStartStopAndModes) {
    MonitorControls c = session.controls();
    EXPECT_TRUE(c.start && c.cancel && c.hex && c.ascii && c.monitor && c.view && c.textArea);
    EXPECT_FALSE(c.stop || c.previous || c.next || c.hexChecked || c.viewChecked);
    EXPECT_EQ(session.rulerText(), kAsciiRuler);

    // False means that no warning is needed before starting, not that the start was refused.
    EXPECT_FALSE(session.pressStart());
    session.beginCapture();
    c = session.controls();
    EXPECT_TRUE(c.stop);
    EXPECT_FALSE(c.start || c.cancel || c.hex || c.ascii || c.monitor || c.view);
    EXPECT_TRUE(c.textArea);
    EXPECT_FALSE(session.frameListEnabled());

    session.pressStop();
    c = session.controls();
    EXPECT_TRUE(session.stopFlag);
    EXPECT_TRUE(c.start && c.cancel && c.hex && c.ascii && c.monitor && c.view);
    EXPECT_FALSE(c.stop);
    // The text area stays enabled during the first capture and is greyed by the Stop that ends it.
    EXPECT_FALSE(c.textArea);
    // Greyed for the rest of the window's life, also while capturing again.
    session.pressStart();
    session.beginCapture();
    EXPECT_FALSE(session.controls().textArea);
    session.pressStop();
    EXPECT_FALSE(session.controls().textArea);
}

// The result of these buttons tells the caller whether to draw the page again. In Monitor mode it
// is false, yet the mode and the ruler have already changed.
TEST_F(SessionTest, HexRedrawsOnlyInViewMode) {
    EXPECT_FALSE(session.pressHex());  // Monitor mode: ruler and the next capture only
    EXPECT_EQ(session.rulerText(), kHexRuler);
    EXPECT_EQ(session.displayMode(), DisplayMode::Hex);
    EXPECT_TRUE(session.controls().hexChecked);
    EXPECT_FALSE(session.pressAscii());
    capture(10);
    EXPECT_TRUE(session.pressView());
    EXPECT_TRUE(session.pressHex());   // ASCII was shown: redraw
    EXPECT_FALSE(session.pressHex());  // already Hex
    EXPECT_TRUE(session.pressAscii());
}

TEST_F(SessionTest, PagingWithEightHundredFiftyShownBytes) {
    capture(850);
    // The capture leaves the view on its last page, 800 to 849. View opens there, so Previous is
    // enabled and Next is not.
    EXPECT_EQ(session.live().pageStart(), 800u);
    EXPECT_TRUE(session.pressView());
    EXPECT_TRUE(session.controls().previous);
    EXPECT_FALSE(session.controls().next);
    // A press at either end returns false and leaves the page where it is, so the caller has
    // nothing to draw.
    EXPECT_FALSE(session.pressNext());
    EXPECT_TRUE(session.pressPrevious());
    EXPECT_EQ(pageNumber(session.live().pageStart()), 2u);
    EXPECT_TRUE(session.controls().previous);
    EXPECT_TRUE(session.controls().next);
    EXPECT_TRUE(session.pressPrevious());
    EXPECT_EQ(pageNumber(session.live().pageStart()), 1u);
    EXPECT_FALSE(session.controls().previous);
    EXPECT_FALSE(session.pressPrevious());
    EXPECT_TRUE(session.pressNext());
    EXPECT_TRUE(session.pressNext());
    EXPECT_EQ(session.live().pageStart(), 800u);
    EXPECT_FALSE(session.controls().next);

    session.pressMonitor();
    EXPECT_FALSE(session.controls().previous || session.controls().next);
    // Start in View mode warns first and returns to Monitor mode.
    session.pressView();
    // True asks the caller to warn first. The press has by then already left View mode.
    EXPECT_TRUE(session.pressStart());
    EXPECT_FALSE(session.viewMode());
    EXPECT_FALSE(session.controls().viewChecked || session.controls().previous);
}

TEST_F(SessionTest, ViewWithNothingCapturedDrawsNothingAndAFrameChosenGoesToItsPage) {
    // With no bytes shown there is no page to draw, but the mode has changed all the same, so it
    // is set back before the capture.
    EXPECT_FALSE(session.pressView());
    session.pressMonitor();
    capture(1000);
    session.pressMonitor();
    EXPECT_TRUE(session.showPageOf(450));
    EXPECT_TRUE(session.viewMode());
    // Byte 450 lies on the page from 400 to 799, the middle one of three, which is why both paging
    // buttons are enabled.
    EXPECT_EQ(session.live().pageStart(), 400u);
    EXPECT_TRUE(session.controls().previous && session.controls().next);
    // The 1000 shown bytes have positions 0 to 999, so 1000 is the first one past the end.
    EXPECT_FALSE(session.showPageOf(1000));  // not shown
}

TEST(SessionWithoutBufferTest, NeverCaptures) {
    RecordingDisplay display;
    MonitorSession session(MonitorKind::Receive, display, CaptureBuffer::unobtained());
    EXPECT_FALSE(session.able());
    EXPECT_FALSE(session.controls().start);
    EXPECT_TRUE(session.controls().cancel);
    // False is also what an ordinary start returns, so it does not tell whether a capture can
    // begin; able() does. Cancel stays enabled so that the window can still be left.
    EXPECT_FALSE(session.pressStart());
    EXPECT_EQ(monitorCaption(MonitorKind::Receive), "Monitoring Received Data");
    EXPECT_EQ(monitorCaption(MonitorKind::Send), "Send Frames");
    EXPECT_EQ(monitorWarningCaption(MonitorKind::Receive), "Receive Frames");
}

}  // namespace
}  // namespace tarn::test
