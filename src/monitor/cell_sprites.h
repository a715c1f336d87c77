#pragma once

// The monitor's cells as images: what a byte shows as in a display mode, drawn once in a pen
// and background colour into an image of one cell's box (three characters wide, one line
// high). The text area paints its pages by copying these, so a byte costs a copy of a few
// hundred pixels instead of a text layout and a glyph blend each time it is shown. Ink that
// would reach past the box is cut, in a whole page and in its cell-by-cell paints alike.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

#include "monitor/page_view.h"

namespace tarn {

// A cell's pen and background.
struct CellColours {
    QRgb pen = 0;
    QRgb background = 0;
    friend bool operator==(const CellColours&, const CellColours&) = default;
};

class CellSprites {
  public:
    // The font and the cell's box in device-independent pixels, drawn at `ratio` device
    // pixels each; the sprites drawn so far are forgotten when any of them changes.
    void setGeometry(const QFont& font, QSize cell, qreal ratio);
    QSize cell() const { return cell_; }
    qreal ratio() const { return ratio_; }

    // The cell of `byte` in `mode` and `colours` (Format_RGB32, `ratio` device pixels per
    // pixel). A control picture the font lacks is drawn as the byte's value in a box.
    const QImage& sprite(std::uint8_t byte, DisplayMode mode, CellColours colours);

  private:
    struct Set {
        DisplayMode mode;
        CellColours colours;
        std::array<QImage, 256> images;
    };
    QImage draw(std::uint8_t byte, DisplayMode mode, CellColours colours) const;

    QFont font_;
    QSize cell_;
    qreal ratio_ = 1;
    std::vector<Set> sets_;
};

}  // namespace tarn
