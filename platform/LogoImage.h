#pragma once

#include "JpegImage.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

namespace quelmor {

// An image control showing a JPEG picture at its natural size from the
// top-left corner, neither scaled nor centred, cut off at the control's
// bounds; where the picture does not reach, the window behind shows through.
// The whole rectangle takes clicks.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget* parent);

    // The general-purpose slot its owner keeps a reference in (not owned).
    void* Tag = nullptr;

    // Fires with this control when the left button is pressed on it and
    // released inside it. The second press of a double-click is no click.
    std::function<void(QObject* sender)> OnClick;

    // The picture is decoded when it is first painted, not here: a grid of
    // thousands of logos holds pixels only for those that were shown.
    void setPicture(const TJPEGImage& picture);
    const TJPEGImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TJPEGImage picture_;
    std::optional<QImage> decoded_;
    bool leftPressed_ = false;
};

} // namespace quelmor
