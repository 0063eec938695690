/*
 * Sums character advances into glyph positions, using a table that entry() fills on first use; one
 * unsuitable character fails the whole line and leaves its glyphs and positions partly filled.
 */
#include "ui/LineGlyphs.h"

#include <QFont>

namespace quelmor {
namespace {

bool drawnOneByOne(char16_t c)
{
    // Controls and the soft hyphen draw nothing or something else; combining
    // marks need shaping.
    return c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0xAD && !(c >= 0x0300 && c < 0x0370);
}

} // namespace

LineGlyphs::LineGlyphs(const QFont& font) : rawFont_(QRawFont::fromFont(font)) {}

const LineGlyphs::Entry& LineGlyphs::entry(char16_t c)
{
    Entry& e = entries_[c];
    if (!e.known) {
        const QList<quint32> glyph = rawFont_.glyphIndexesForString(QString(QChar(c)));
        if (glyph.size() == 1) {
            e.glyph = glyph.front();
            e.advance = rawFont_.advancesForGlyphIndexes(glyph).front().x();
        }
        // Set even when the lookup gave no single glyph, so it is not repeated; glyph then stays
        // 0, which layOut() refuses.
        e.known = true;
    }
    return e;
}

bool LineGlyphs::layOut(const QString& text, Line& line)
{
    line.glyphs.clear();
    line.positions.clear();
    line.glyphs.reserve(text.size());
    line.positions.reserve(text.size());
    qreal x = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // The bound must hold before entry(), which indexes the table unchecked; surrogates fail
        // it too.
        if (c >= End || !drawnOneByOne(c))
            return false;
        const Entry& e = entry(c);
        if (e.glyph == 0)
            return false;
        line.glyphs.append(e.glyph);
        line.positions.append(QPointF(x, 0));
        // Advances of 7 and 5 give positions 0 and 7, and a width of 12.
        x += e.advance;
    }
    line.width = x;
    return true;
}

} // namespace quelmor
