#pragma once

#include "catalogue/Station.h"
#include "image/JpegPicture.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace quelmor {

// A station's logo: its picture at its natural size from the top-left corner,
// neither scaled nor centred, cut off at the widget's bounds; where the picture
// does not reach, the window behind shows through. The whole rectangle takes
// clicks. It takes the keyboard focus from the keyboard only, never from a
// click, so that mouse use never leaves a logo framed: while it has the focus
// a frame shows it, and Enter or Space click it. Its tooltip and, for
// assistive tools, its name are the station's name.
class LogoWidget : public QWidget
{
    Q_OBJECT

public:
    // The picture is decoded when it is first painted, not here, and only as
    // much of it as the widget shows: a grid of thousands of logos holds
    // pixels only for those that were shown.
    LogoWidget(Station station, JpegPicture picture, QWidget* parent);

    const Station& station() const { return station_; }

public slots:
    // Clicks the logo as the left button does.
    void click();

signals:
    // The left button was pressed on the logo and released inside it, Enter
    // was pressed or Space released on it, or an assistive tool pressed it.
    // The second press of a double-click is no click, nor is a key's repeat.
    void clicked(const quelmor::Station& station);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Station station_;
    JpegPicture picture_;
    std::optional<QImage> decoded_;
    bool leftPressed_ = false;
    bool spacePressed_ = false;
};

} // namespace quelmor
