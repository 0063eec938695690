#pragma once

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <array>

class QFont;

namespace quelmor {

// One font's glyphs and advances for the characters a line can be drawn with
// one glyph each, in reading order and without shaping: printable Latin,
// Greek and Cyrillic. Each character is looked up in the font once; a line of
// them is then laid out from the table alone.
class LineGlyphs
{
public:
    explicit LineGlyphs(const QFont& font);

    bool isValid() const { return rawFont_.isValid(); }
    const QRawFont& rawFont() const { return rawFont_; }

    struct Line
    {
        QList<quint32> glyphs;
        QList<QPointF> positions; // on the baseline, from x = 0
        qreal width = 0;
    };
    // False when a character is not one of the above or the font lacks it.
    bool layOut(const QString& text, Line& line);

private:
    static constexpr char16_t End = 0x0530;
    struct Entry
    {
        quint32 glyph = 0;
        qreal advance = 0;
        bool known = false;
    };
    const Entry& entry(char16_t c);

    QRawFont rawFont_;
    std::array<Entry, End> entries_{};
};

} // namespace quelmor
