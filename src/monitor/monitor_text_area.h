#pragma once

// The monitor's text area, painted from the capture buffer: the live page as the capture shows
// it (Monitor mode) and the page view (View mode: 20 lines of 20 bytes, even lines black, odd
// lines blue, the chosen frame's bytes marked). It holds no captured text, so a NUL or a CR
// shows like any other byte. Each cell is a copy of its byte's sprite (laid out and drawn once),
// and a live paint covers only the cells that changed. Live changes are painted at most once
// per screen refresh.

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <utility>

#include "monitor/cell_sprites.h"
#include "monitor/page_view.h"
#include "serial/clock.h"

namespace tarn {

class CaptureBuffer;

class MonitorTextArea : public QWidget {
    Q_OBJECT

  public:
    explicit MonitorTextArea(QWidget* parent = nullptr);
    // The clock of the refresh grid; the machine's monotonic clock unless one is given. It
    // must outlive the text area.
    void setClock(Clock& clock) { clock_ = &clock; }

    void setBuffer(const CaptureBuffer* buffer) { buffer_ = buffer; }

    // The live page: the bytes appended since the text area was last cleared, shown in
    // `mode` (the capture's display mode).
    void clearLive(DisplayMode mode);
    void appendLive(std::uint32_t index);
    // Asks for a paint of the live page, no sooner than one screen refresh after the last.
    void refreshLive();

    // Draws the page at `pageStart` over the text area, from the bytes below `shownCount`.
    void showPage(std::uint32_t pageStart, std::uint32_t shownCount, DisplayMode mode);
    // Back to the live page (Monitor mode).
    void showLive();
    bool showingPage() const { return page_; }
    // Bytes [offset, offset + length) are marked on the page (length 0: none).
    void markBytes(std::uint32_t offset, std::uint32_t length);
    std::pair<std::uint32_t, std::uint32_t> markedBytes() const { return {markFrom_, markLength_}; }

    // The text of line `k` of what is shown (for tests and the terminal's mirror).
    QString lineText(int k) const;
    // Where cell `cell` (0..19) of line `k` (0..19) is drawn.
    QRect cellBox(int k, int cell) const;
    int paintCount() const { return paints_; }
    // The shortest time between two paints of the live page.
    int refreshIntervalMs() const;
    qint64 refreshIntervalUs() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // A paint has shown the bytes below `shown` (the last live byte appended + 1).
    void painted(std::uint32_t shown);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Asks for a paint of the live cells that changed since the last one.
    void updateLive();
    // Where the 20 lines of 20 cells are.
    QRect cellsArea() const;
    QColor background() const;
    // The pen and ground of the cell of byte `index` on line `k`.
    CellColours cellColours(int k, std::uint32_t index) const;
    int cellWidth() const;
    int lineHeight() const;
    // How many bytes the current view shows (the live page's, or the page's up to 400).
    std::uint32_t viewBytes() const;
    // The bytes a line of the current view holds.
    bool lineRange(int k, std::uint32_t& first, std::uint32_t& count) const;

    const CaptureBuffer* buffer_ = nullptr;
    mutable int cellWidth_ = 0;  // measured once per font
    // Live page.
    DisplayMode liveMode_ = DisplayMode::Ascii;
    std::uint32_t liveFirst_ = 0;
    std::uint32_t liveCount_ = 0;
    // Live bytes whose cells have been asked to be painted.
    std::uint32_t requestedLive_ = 0;
    bool wholeLive_ = true;
    QRect liveDirty_;
    // Page view.
    bool page_ = false;
    std::uint32_t pageStart_ = 0;
    std::uint32_t pageShown_ = 0;
    DisplayMode pageMode_ = DisplayMode::Ascii;
    std::uint32_t markFrom_ = 0;
    std::uint32_t markLength_ = 0;

    CellSprites sprites_;
    // The refresh grid of live paints: when the next may come (clock_ microseconds).
    void takeLiveSlot(qint64 nowUs);
    qint64 nowUs() const { return static_cast<qint64>(clock_->nowMicros()); }
    SteadyClock steadyClock_;
    Clock* clock_ = &steadyClock_;
    qint64 nextLiveUs_ = 0;
    QTimer refreshTimer_;
    int paints_ = 0;
};

}  // namespace tarn
