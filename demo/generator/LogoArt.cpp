// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/generator/LogoArt.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quelmor {
namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 64;
constexpr int kTextLeft = 62;
constexpr int kTextRight = 186;

// Tries sizes downwards from pixelSize and stops at the first at which the text fits the width.
// The smallest size tried is 9, so a text too wide even then is still returned at 9. A starting
// size of 8 or less would skip the loop and set no pixel size.
QFont fittingFont(const QString& text, int pixelSize, bool bold, int width)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    for (; pixelSize > 8; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

// Equaliser bars: the same picture in every emblem, so the colour and the
// name are what tell stations apart.
void drawEmblem(QPainter& painter, QColor colour)
{
    const QRectF circle(8, 8, 48, 48);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(colour.lighter(135));
    painter.drawEllipse(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const int heights[] = {12, 22, 30, 18, 10};
    // Each bar is centred on y = 32, the circle's middle: the 30-high one runs from 17 to 47.
    // Across, the five also span 17 to 47.
    for (int i = 0; i < 5; ++i)
        painter.drawRoundedRect(QRectF(17 + i * 6.5, 32 - heights[i] / 2.0, 4, heights[i]), 1.5,
                                1.5);
}

} // namespace

QImage drawLogo(const QString& name, QColor colour)
{
    // The pixels start uninitialised; the gradient below covers the whole image, so no separate
    // clear is needed.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, kWidth, kHeight);
    background.setColorAt(0, colour);
    background.setColorAt(1, colour.darker(190));
    painter.fillRect(image.rect(), background);
    drawEmblem(painter, colour);

    // indexOf gives -1 when there is no space, and the whole name becomes the first part. Only the
    // first space splits, so later words stay together in the rest.
    const int space = static_cast<int>(name.indexOf(u' '));
    const QString first = (space < 0 ? name : name.left(space)).toUpper();
    const QString rest = space < 0 ? QString() : name.mid(space + 1);
    const int textWidth = kTextRight - kTextLeft;

    painter.setPen(Qt::white);
    painter.setFont(fittingFont(first, 24, true, textWidth));
    // This is the text's baseline; a name of one word sits lower, as no second line needs the
    // room.
    const int firstBottom = rest.isEmpty() ? 42 : 34;
    painter.drawText(QPoint(kTextLeft, firstBottom), first);
    if (!rest.isEmpty()) {
        painter.setPen(QColor(255, 255, 255, 220));
        painter.setFont(fittingFont(rest, 15, false, textWidth));
        painter.drawText(QPoint(kTextLeft + 1, 53), rest);
    }
    return image;
}

} // namespace quelmor
