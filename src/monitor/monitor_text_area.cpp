#include "monitor/monitor_text_area.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "monitor/capture_buffer.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

// Every cell is three characters wide: two for the byte's text (a hex pair or a two-letter
// name), one for the space after it.
constexpr int kCellChars = 3;
constexpr int kMargin = 2;
// How much earlier than its slot on the refresh grid a live paint may come.
constexpr qint64 kLiveEarlyUs = 2000;

}  // namespace

MonitorTextArea::MonitorTextArea(QWidget* parent) : QWidget(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    refreshTimer_.setSingleShot(true);
    // What is left of one refresh is waited exactly: every millisecond more is display lag.
    refreshTimer_.setTimerType(Qt::PreciseTimer);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        takeLiveSlot(liveClock_.nsecsElapsed() / 1000);
        updateLive();
        liveDirty_ = QRect();
    });
    liveClock_.start();
}

int MonitorTextArea::cellWidth() const {
    return fontMetrics().horizontalAdvance(QLatin1Char('0')) * kCellChars;
}

int MonitorTextArea::lineHeight() const {
    // The page view's rule: the inner height divided by 20, in whole pixels.
    return std::max(1, (height() - 2 * kMargin) / static_cast<int>(kPageLines));
}

QSize MonitorTextArea::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return {2 * kMargin + cellWidth() * static_cast<int>(kLineBytes) + 4,
            2 * kMargin + (fm.height() + 1) * static_cast<int>(kPageLines)};
}

int MonitorTextArea::refreshIntervalMs() const {
    return std::max(1, static_cast<int>(refreshIntervalUs() / 1000));
}

qint64 MonitorTextArea::refreshIntervalUs() const {
    const QScreen* s = screen();
    const double hz = s != nullptr && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    return std::max<qint64>(1000, static_cast<qint64>(1'000'000.0 / hz));
}

void MonitorTextArea::clearLive(DisplayMode mode) {
    liveMode_ = mode;
    liveCount_ = 0;
    liveFirst_ = 0;
    paintedLive_ = 0;
    wholeLive_ = true;
}

void MonitorTextArea::appendLive(std::uint32_t index) {
    if (liveCount_ == 0) {
        liveFirst_ = index;
    }
    liveCount_ = index + 1 - liveFirst_;
}

void MonitorTextArea::refreshLive() {
    if (page_ || refreshTimer_.isActive()) {
        return;
    }
    // Live paints keep to a grid of one refresh: each takes the next slot, and may come up to
    // kLiveEarlyUs before it. So a pass that lasts about one refresh is painted at once, with
    // the jitter of its wake-up, and a flood is still painted once per refresh on average.
    // In microseconds: counted in whole milliseconds, a pass of one refresh would often look
    // a millisecond short and wait for the next slot.
    const qint64 nowUs = liveClock_.nsecsElapsed() / 1000;
    if (nowUs + kLiveEarlyUs >= nextLiveUs_) {
        takeLiveSlot(nowUs);
        updateLive();
        // Painted now: a capture loop serves the window only between its passes.
        repaint(liveDirty_);
        liveDirty_ = QRect();
    } else {
        refreshTimer_.start(static_cast<int>((nextLiveUs_ - kLiveEarlyUs - nowUs + 999) / 1000));
    }
}

void MonitorTextArea::takeLiveSlot(qint64 nowUs) {
    // A paint that came late (the window was busy) moves the grid, less the allowance, so the
    // next pass is not held back for it.
    nextLiveUs_ = std::max(nowUs - kLiveEarlyUs, nextLiveUs_) + refreshIntervalUs();
}

void MonitorTextArea::updateLive() {
    if (page_) {
        return;
    }
    if (wholeLive_ || paintedLive_ > liveCount_) {
        wholeLive_ = false;
        liveDirty_ = rect();
    } else if (liveCount_ != paintedLive_) {
        // Only the lines that got new bytes since the last paint, and the line above, which
        // an accent of theirs may reach into.
        const int step = lineHeight();
        const int from = std::max(0, static_cast<int>(paintedLive_ / kLineBytes) - 1);
        const int to = static_cast<int>((liveCount_ - 1) / kLineBytes);
        liveDirty_ |= QRect(0, kMargin + from * step, width(), (to - from + 1) * step);
    }
    if (!liveDirty_.isEmpty()) {
        update(liveDirty_);
    }
}

void MonitorTextArea::showPage(std::uint32_t pageStart, std::uint32_t shownCount,
                               DisplayMode mode) {
    page_ = true;
    pageStart_ = pageStart;
    pageShown_ = shownCount;
    pageMode_ = mode;
    update();
}

void MonitorTextArea::showLive() {
    page_ = false;
    wholeLive_ = true;
    markLength_ = 0;
    update();
}

void MonitorTextArea::markBytes(std::uint32_t offset, std::uint32_t length) {
    markFrom_ = offset;
    markLength_ = length;
    update();
}

bool MonitorTextArea::lineRange(int k, std::uint32_t& first, std::uint32_t& count) const {
    if (k < 0 || buffer_ == nullptr) {
        return false;
    }
    if (page_) {
        const std::vector<PageLine> lines = pageLines(pageStart_, pageShown_);
        if (static_cast<std::size_t>(k) >= lines.size()) {
            return false;
        }
        first = lines[static_cast<std::size_t>(k)].first;
        count = lines[static_cast<std::size_t>(k)].count;
        return true;
    }
    const std::uint32_t from = static_cast<std::uint32_t>(k) * kLineBytes;
    if (from >= liveCount_) {
        return false;
    }
    first = liveFirst_ + from;
    count = std::min(kLineBytes, liveCount_ - from);
    return true;
}

QString MonitorTextArea::lineText(int k) const {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    if (!lineRange(k, first, count)) {
        return {};
    }
    const DisplayMode mode = page_ ? pageMode_ : liveMode_;
    QString text;
    for (std::uint32_t i = first; i < first + count; ++i) {
        text += QString::fromStdString(cellText(buffer_->at(i), mode));
    }
    return text;
}

const MonitorTextArea::Glyph& MonitorTextArea::glyph(std::uint8_t byte, DisplayMode mode) {
    Glyph& g = glyphs_[mode == DisplayMode::Hex ? 1 : 0][byte];
    if (!g.ready) {
        const QString text = QString::fromStdString(cellGlyph(byte, mode));
        // A control picture the font does not have is drawn as the byte's value, boxed.
        g.boxed = text.size() == 1 && text[0].unicode() > 0xFF && !fontMetrics().inFont(text[0]);
        g.text = QStaticText(
            g.boxed ? QString::fromStdString(hexPairText(byte, HexCase::Lower)) : text);
        g.text.setPerformanceHint(QStaticText::AggressiveCaching);
        g.ready = true;
    }
    return g;
}

void MonitorTextArea::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        for (auto& mode : glyphs_) {
            for (Glyph& g : mode) {
                g.ready = false;
            }
        }
    }
    QWidget::changeEvent(event);
}

void MonitorTextArea::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, page_ ? QColor(Qt::white) : palette().color(QPalette::Base));
    const int cell = cellWidth();
    const QFontMetrics fm = fontMetrics();
    const int step = lineHeight();
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.7);
    const DisplayMode mode = page_ ? pageMode_ : liveMode_;
    const QColor liveColour =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    // Only the lines the dirty rectangle reaches, and their neighbours: a glyph may reach a
    // pixel or two into the next line, and the pixels painted must be those of a whole paint.
    const int firstLine = std::max(0, (dirty.top() - kMargin) / step - 1);
    const int lastLine = (dirty.bottom() - kMargin) / step + 1;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    for (int k = firstLine; k <= lastLine && lineRange(k, first, count); ++k) {
        const int y = kMargin + k * step;
        // The page view: even lines black, odd lines blue (0, 0, 255).
        const QColor colour =
            !page_ ? liveColour : (k % 2 == 0 ? QColor(0, 0, 0) : QColor(0, 0, 255));
        p.setPen(colour);
        for (std::uint32_t i = first; i < first + count; ++i) {
            const int x = kMargin + static_cast<int>(i - first) * cell;
            if (page_ && markLength_ > 0 && i >= markFrom_ && i - markFrom_ < markLength_) {
                p.fillRect(x, y, cell, step, QColor(255, 236, 139));
            }
            const Glyph& g = glyph(buffer_->at(i), mode);
            if (g.boxed) {
                const QRect box(x, y + 1, cell * 2 / 3, std::min(step, fm.height()) - 2);
                p.drawRect(box);
                p.setFont(small);
                p.drawText(box, Qt::AlignCenter, g.text.text());
                p.setFont(font());
                continue;
            }
            p.drawStaticText(x, y, g.text);
        }
    }
    if (!page_) {
        paintedLive_ = liveCount_;
        emit painted(liveFirst_ + liveCount_);
    }
}

}  // namespace tarn
