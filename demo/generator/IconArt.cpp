/*
 * Paints the icon in layers, each covering the last: a dark rounded square, six tiles, then a
 * white disc holding a triangle.
 */
#include "demo/generator/IconArt.h"

#include <QPainter>
#include <QPainterPath>

namespace quelmor {

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the corners outside the rounded square are never
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit square, so that every size is the same picture.
    painter.scale(size / 64.0, size / 64.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x26, 0x32, 0x38));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

    const QColor tiles[] = {QColor(0xe5, 0x39, 0x35), QColor(0xfb, 0x8c, 0x00),
                            QColor(0x43, 0xa0, 0x47), QColor(0x1e, 0x88, 0xe5),
                            QColor(0x8e, 0x24, 0xaa), QColor(0x00, 0x89, 0x7b)};
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(tiles[i]);
        // The remainder picks the column and the quotient the row: tile 5 starts at x = 8 + 25 =
        // 33, y = 9 + 32 = 41.
        painter.drawRoundedRect(QRectF(8 + (i % 2) * 25, 9 + (i / 2) * 16, 23, 14), 3, 3);
    }

    // A play button over the middle.
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(32, 32), 13, 13);
    QPainterPath triangle;
    triangle.moveTo(28, 25);
    triangle.lineTo(39, 32);
    triangle.lineTo(28, 39);
    triangle.closeSubpath();
    painter.setBrush(QColor(0x26, 0x32, 0x38));
    painter.drawPath(triangle);
    return image;
}

} // namespace quelmor
