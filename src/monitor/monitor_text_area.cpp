#include "monitor/monitor_text_area.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "monitor/capture_buffer.h"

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
        takeLiveSlot(nowUs());
        updateLive();
        liveDirty_ = QRect();
    });
}

int MonitorTextArea::cellWidth() const {
    if (cellWidth_ == 0) {
        cellWidth_ = fontMetrics().horizontalAdvance(QLatin1Char('0')) * kCellChars;
    }
    return cellWidth_;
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
    requestedLive_ = 0;
    wholeLive_ = true;  // painted at the next refresh
}

void MonitorTextArea::appendLive(std::uint32_t index) {
    if (liveCount_ == 0) {
        liveFirst_ = index;
    }
    liveCount_ = index + 1 - liveFirst_;
}

void MonitorTextArea::refreshLive() {
    // Nothing new to show: no paint, and the refresh slot stays free for what comes next.
    const bool changed = wholeLive_ || requestedLive_ != liveCount_;
    if (page_ || !changed || refreshTimer_.isActive()) {
        return;
    }
    // Live paints keep to a grid of one refresh: each takes the next slot, and may come up to
    // kLiveEarlyUs before it. So a pass that lasts about one refresh is painted at once, with
    // the jitter of its wake-up, and a flood is still painted once per refresh on average.
    // In microseconds: counted in whole milliseconds, a pass of one refresh would often look
    // a millisecond short and wait for the next slot.
    const qint64 now = nowUs();
    if (now + kLiveEarlyUs >= nextLiveUs_) {
        takeLiveSlot(now);
        updateLive();
        // Painted now: a capture loop serves the window only between its passes.
        repaint(liveDirty_);
        liveDirty_ = QRect();
    } else {
        refreshTimer_.start(static_cast<int>((nextLiveUs_ - kLiveEarlyUs - now + 999) / 1000));
    }
}

void MonitorTextArea::takeLiveSlot(qint64 now) {
    // A paint that came late (the window was busy) moves the grid, less the allowance, so the
    // next pass is not held back for it.
    nextLiveUs_ = std::max(now - kLiveEarlyUs, nextLiveUs_) + refreshIntervalUs();
}

std::uint32_t MonitorTextArea::viewBytes() const {
    if (!page_) {
        return liveCount_;
    }
    return pageShown_ > pageStart_ ? std::min(pageShown_ - pageStart_, kPageBytes) : 0;
}

QRect MonitorTextArea::cellBox(int k, int cell) const {
    return {kMargin + cell * cellWidth(), kMargin + k * lineHeight(), cellWidth(), lineHeight()};
}

QRect MonitorTextArea::cellsArea() const {
    return {kMargin, kMargin, cellWidth() * static_cast<int>(kLineBytes),
            lineHeight() * static_cast<int>(kPageLines)};
}

void MonitorTextArea::updateLive() {
    if (page_) {
        return;
    }
    if (wholeLive_ || requestedLive_ > liveCount_) {
        // A new page: its cells are cleared.
        wholeLive_ = false;
        liveDirty_ |= cellsArea();
    } else if (requestedLive_ < liveCount_) {
        // The cells of the bytes that came since the last paint, and the cells before them on
        // their first line, so that a paint is one rectangle.
        const int from = static_cast<int>(requestedLive_ / kLineBytes);
        const int to = static_cast<int>((liveCount_ - 1) / kLineBytes);
        const int lastCell = static_cast<int>(kLineBytes) - 1;
        liveDirty_ |= from == to ? cellBox(from, static_cast<int>(requestedLive_ % kLineBytes)) |
                                       cellBox(to, static_cast<int>((liveCount_ - 1) % kLineBytes))
                                 : cellBox(from, 0) | cellBox(to, lastCell);
    }
    requestedLive_ = liveCount_;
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
    if (page_) {
        update();
    }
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

QColor MonitorTextArea::background() const {
    return page_ ? QColor(Qt::white) : palette().color(QPalette::Base);
}

CellColours MonitorTextArea::cellColours(int k, std::uint32_t index) const {
    if (!page_) {
        return {palette()
                    .color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text)
                    .rgb(),
                background().rgb()};
    }
    // The page view: even lines black, odd lines blue (0, 0, 255); the chosen frame's bytes on
    // a yellow ground.
    CellColours colours{k % 2 == 0 ? qRgb(0, 0, 0) : qRgb(0, 0, 255), qRgb(255, 255, 255)};
    if (markLength_ > 0 && index >= markFrom_ && index - markFrom_ < markLength_) {
        colours.background = qRgb(255, 236, 139);
    }
    return colours;
}

void MonitorTextArea::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        cellWidth_ = 0;
    }
    QWidget::changeEvent(event);
}

void MonitorTextArea::paintEvent(QPaintEvent* event) {
    ++paints_;
    const int cell = cellWidth();
    const int step = lineHeight();
    sprites_.setGeometry(font(), QSize(cell, step), devicePixelRatioF());
    QPainter p(this);
    const QRect dirty = event->rect();
    // The ground where no cell is drawn: past the last cell and outside the 20 lines.
    const std::uint32_t bytes = viewBytes();
    const int lines = static_cast<int>((bytes + kLineBytes - 1) / kLineBytes);
    QRegion ground(dirty);
    if (lines > 1) {
        ground -= cellBox(0, 0) | cellBox(lines - 2, static_cast<int>(kLineBytes) - 1);
    }
    if (lines > 0) {
        const int last = static_cast<int>(bytes - 1 - (lines - 1) * kLineBytes);
        ground -= cellBox(lines - 1, 0) | cellBox(lines - 1, last);
    }
    const QColor colour = background();
    for (const QRect& r : ground) {
        p.fillRect(r, colour);
    }
    // The cells the dirty rectangle reaches, each a copy of its sprite.
    const int firstLine = std::max(0, (dirty.top() - kMargin) / step);
    const int lastLine = std::min(lines - 1, (dirty.bottom() - kMargin) / step);
    const int firstCell = std::max(0, (dirty.left() - kMargin) / cell);
    const int lastCell = (dirty.right() - kMargin) / cell;
    const DisplayMode mode = page_ ? pageMode_ : liveMode_;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    for (int k = firstLine; k <= lastLine && lineRange(k, first, count); ++k) {
        const int y = kMargin + k * step;
        for (int c = firstCell; c <= lastCell && c < static_cast<int>(count); ++c) {
            const std::uint32_t index = first + static_cast<std::uint32_t>(c);
            p.drawImage(QPoint(kMargin + c * cell, y),
                        sprites_.sprite(buffer_->at(index), mode, cellColours(k, index)));
        }
    }
    if (!page_) {
        emit painted(liveFirst_ + requestedLive_);
    }
}

}  // namespace tarn
