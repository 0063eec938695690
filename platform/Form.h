#pragma once

#include <QWidget>

class QScrollArea;

namespace quelmor {

class AutoScrollClient;

// A top-level window whose client area scrolls automatically: whenever a
// control lies outside it, the scroll bars needed to reach it appear. With no
// scroll bar shown, the client size is the window's inner size.
class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // The parent of the form's controls; positions are client coordinates.
    QWidget* ClientArea() const;

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* scrollArea_;
    AutoScrollClient* client_;
};

} // namespace quelmor
