#include "monitor/monitor_text_area.h"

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

}  // namespace

MonitorTextArea::MonitorTextArea(QWidget* parent) : QWidget(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    sincePaint_.start();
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
    const QScreen* s = screen();
    const double hz = s != nullptr && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    return std::max(1, static_cast<int>(1000.0 / hz));
}

void MonitorTextArea::clearLive(DisplayMode mode) {
    liveMode_ = mode;
    liveCount_ = 0;
    liveFirst_ = 0;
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
    const qint64 waited = sincePaint_.elapsed();
    const int interval = refreshIntervalMs();
    if (waited >= interval) {
        update();
    } else {
        refreshTimer_.start(static_cast<int>(interval - waited));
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

void MonitorTextArea::paintEvent(QPaintEvent*) {
    ++paints_;
    sincePaint_.restart();
    QPainter p(this);
    p.fillRect(rect(), page_ ? QColor(Qt::white) : palette().color(QPalette::Base));
    const int cell = cellWidth();
    const QFontMetrics fm = fontMetrics();
    const int ascent = fm.ascent();
    const int step = lineHeight();
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.7);
    const DisplayMode mode = page_ ? pageMode_ : liveMode_;
    const QColor liveColour =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    for (int k = 0; lineRange(k, first, count); ++k) {
        const int y = kMargin + k * step;
        // The page view: even lines black, odd lines blue (0, 0, 255).
        const QColor colour =
            !page_ ? liveColour : (k % 2 == 0 ? QColor(0, 0, 0) : QColor(0, 0, 255));
        for (std::uint32_t i = first; i < first + count; ++i) {
            const int x = kMargin + static_cast<int>(i - first) * cell;
            if (page_ && markLength_ > 0 && i >= markFrom_ && i - markFrom_ < markLength_) {
                p.fillRect(x, y, cell, step, QColor(255, 236, 139));
            }
            p.setPen(colour);
            const QString glyph = QString::fromStdString(cellGlyph(buffer_->at(i), mode));
            if (glyph.size() == 1 && glyph[0].unicode() > 0xFF && !fm.inFont(glyph[0])) {
                // The font has no picture for this control: the byte's value, boxed.
                const QRect box(x, y + 1, cell * 2 / 3, std::min(step, fm.height()) - 2);
                p.drawRect(box);
                p.setFont(small);
                p.drawText(box, Qt::AlignCenter, QString::asprintf("%02x", buffer_->at(i)));
                p.setFont(font());
                continue;
            }
            p.drawText(x, y + ascent, glyph);
        }
    }
    if (!page_) {
        emit painted(liveFirst_ + liveCount_);
    }
}

}  // namespace tarn
