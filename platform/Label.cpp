/*
 * Paints simple one-line labels directly as a glyph run and leaves every other label to QLabel.
 * Each paint first tests whether the text, font and layout allow the direct way; nothing is drawn
 * until all tests have passed, so falling back never paints twice. The raw font is kept between
 * paints and dropped when the font changes.
 */
#include "Label.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace quelmor {
namespace {

// Characters that need neither shaping nor bidirectional reordering in any
// font: printable Latin, Greek and Cyrillic letters, digits and punctuation.
bool placedOneByOne(const QString& text)
{
    // Judges single UTF-16 units: controls, the soft hyphen, combining marks and everything from
    // U+0530 up, surrogates included, are refused.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xAD || (u >= 0x0300 && u < 0x0370) ||
            u >= 0x0530)
            return false;
    }
    return true;
}

} // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        rawFont_ = QRawFont();
    QLabel::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent* event)
{
    if (!paintGlyphRun())
        QLabel::paintEvent(event);
}

bool TLabel::paintGlyphRun()
{
    const QString label = text();
    if (textFormat() != Qt::PlainText || wordWrap() || label.isEmpty() || !isEnabled() ||
        frameWidth() != 0 || margin() != 0 || indent() > 0 ||
        !(font().styleStrategy() & QFont::PreferNoShaping) ||
        layoutDirection() != Qt::LeftToRight || !placedOneByOne(label))
        return false;
    if (!rawFont_.isValid())
        rawFont_ = QRawFont::fromFont(font());
    if (!rawFont_.isValid())
        return false;

    const QList<quint32> glyphs = rawFont_.glyphIndexesForString(label);
    // Glyph 0 means the font lacks the character, and QLabel can then fall back to another font;
    // the counts must match for glyphs and characters to pair up.
    if (glyphs.size() != label.size() || glyphs.contains(0u))
        return false;
    const QList<QPointF> advances =
        rawFont_.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
    QList<QPointF> positions;
    positions.reserve(advances.size());
    qreal width = 0;
    // Advances of 7, 5 and 6 give positions 0, 7 and 12 and a width of 18.
    for (const QPointF& advance : advances) {
        positions.append(QPointF(width, 0));
        width += advance.x();
    }

    // Placed as QPainter::drawText places one line in a rectangle.
    const QRect area = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const qreal height = rawFont_.ascent() + rawFont_.descent();
    qreal x = area.x();
    // Text 60 wide in an area of 100 starts 20 in when centred and 40 in when right-aligned; wider
    // text gets a negative offset and is clipped below.
    if (align & Qt::AlignRight)
        x += area.width() - width;
    else if (align & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    qreal y = area.y();
    if (align & Qt::AlignBottom)
        y += area.height() - height;
    else if (align & Qt::AlignVCenter)
        y += (area.height() - height) / 2;

    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);

    QPainter painter(this);
    if (width > area.width() || height > area.height())
        painter.setClipRect(area);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.setPen(QPen(palette().brush(group, foregroundRole()), 0));
    // Glyph positions are relative to the baseline, so the ascent is added to the top edge.
    painter.drawGlyphRun(QPointF(x, y + rawFont_.ascent()), run);
    return true;
}

} // namespace quelmor
