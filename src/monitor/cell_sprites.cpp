/*
 * Keeps a cache of drawn cells, one set of 256 images for each pair of mode and colours in use.
 * sprite() finds or adds the set and calls draw() the first time a byte is asked for, while
 * setGeometry() empties the cache when the font, cell size or ratio changes.
 */
#include "monitor/cell_sprites.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "text/hex_text.h"

namespace tarn {

void CellSprites::setGeometry(const QFont& font, QSize cell, qreal ratio) {
    if (font == font_ && cell == cell_ && ratio == ratio_) {
        return;
    }
    font_ = font;
    cell_ = cell;
    ratio_ = ratio;
    sets_.clear();
}

// The returned reference is good only until sets_ changes: a new mode or colour pair may move the
// sets, and setGeometry() may drop them.
const QImage& CellSprites::sprite(std::uint8_t byte, DisplayMode mode, CellColours colours) {
    auto set = std::find_if(sets_.begin(), sets_.end(),
                            [&](const Set& s) { return s.mode == mode && s.colours == colours; });
    if (set == sets_.end()) {
        sets_.push_back({mode, colours, {}});
        set = sets_.end() - 1;
    }
    QImage& image = set->images[byte];
    // A null image marks a byte not drawn yet; draw() keeps both sides at least 1 pixel for this
    // reason.
    if (image.isNull()) {
        image = draw(byte, mode, colours);
    }
    return image;
}

QImage CellSprites::draw(std::uint8_t byte, DisplayMode mode, CellColours colours) const {
    QImage image(std::max(1, qRound(cell_.width() * ratio_)),
                 std::max(1, qRound(cell_.height() * ratio_)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio_);
    image.fill(colours.background);
    QPainter p(&image);
    p.setFont(font_);
    p.setPen(QColor::fromRgb(colours.pen));
    const QFontMetrics fm(font_);
    const QString text = QString::fromStdString(cellGlyph(byte, mode));
    // Only a single character above 0xFF is checked against the font; other text is drawn
    // directly.
    const bool boxed = text.size() == 1 && text[0].unicode() > 0xFF && !fm.inFont(text[0]);
    if (boxed) {
        const QRect box(0, 1, cell_.width() * 2 / 3, std::min(cell_.height(), fm.height()) - 2);
        p.drawRect(box);
        QFont small = font_;
        small.setPointSizeF(font_.pointSizeF() * 0.7);
        p.setFont(small);
        p.drawText(box, Qt::AlignCenter, QString::fromStdString(hexPairText(byte, HexCase::Lower)));
    } else {
        p.drawText(QPointF(0, fm.ascent()), text);
    }
    return image;
}

}  // namespace tarn
