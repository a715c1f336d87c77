#pragma once

// The monitor's text area, painted from the capture buffer: the live page as the capture shows
// it (Monitor mode) and the page view (View mode: 20 lines of 20 bytes, even lines black, odd
// lines blue, the chosen frame's bytes marked). It holds no captured text, so a NUL or a CR
// shows like any other byte. Live changes are painted at most once per screen refresh.

#include <QElapsedTimer>
#include <QStaticText>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "monitor/page_view.h"

namespace tarn {

class CaptureBuffer;

class MonitorTextArea : public QWidget {
    Q_OBJECT

  public:
    explicit MonitorTextArea(QWidget* parent = nullptr);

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

    // The text of line `k` of what is shown (for tests and the terminal's mirror).
    QString lineText(int k) const;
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
    // What a byte draws as in a mode, laid out once.
    struct Glyph {
        bool ready = false;
        bool boxed = false;
        QStaticText text;
    };
    const Glyph& glyph(std::uint8_t byte, DisplayMode mode);
    // Asks for a paint of the live lines that changed since the last one.
    void updateLive();
    int cellWidth() const;
    int lineHeight() const;
    // The bytes a line of the current view holds.
    bool lineRange(int k, std::uint32_t& first, std::uint32_t& count) const;

    const CaptureBuffer* buffer_ = nullptr;
    // Live page.
    DisplayMode liveMode_ = DisplayMode::Ascii;
    std::uint32_t liveFirst_ = 0;
    std::uint32_t liveCount_ = 0;
    std::uint32_t paintedLive_ = 0;
    bool wholeLive_ = true;
    QRect liveDirty_;
    // Page view.
    bool page_ = false;
    std::uint32_t pageStart_ = 0;
    std::uint32_t pageShown_ = 0;
    DisplayMode pageMode_ = DisplayMode::Ascii;
    std::uint32_t markFrom_ = 0;
    std::uint32_t markLength_ = 0;

    std::array<std::array<Glyph, 256>, 2> glyphs_;
    // The refresh grid of live paints: when the next may come (liveClock_ microseconds).
    void takeLiveSlot(qint64 nowUs);
    QElapsedTimer liveClock_;
    qint64 nextLiveUs_ = 0;
    QTimer refreshTimer_;
    int paints_ = 0;
};

}  // namespace tarn
