#include "ui/LogoWidget.h"

#include "core/DisplayText.h"
#include "ui/MessageBoxes.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <utility>

namespace quelmor {
namespace {

// The focus frame is drawn over the picture: lines of the highlight colour
// round the edge, wide enough to see at a glance, and inside them one line of
// the colour text on the highlight takes, so that the frame stands out also on
// a logo in the highlight's own colour.
constexpr int kHighlightLines = 2;

QString toolTipFor(const QString& name)
{
    // Qt shows a tooltip that looks like markup as rich text; a station called
    // "<b>Rock</b>" is shown as it is named, as the status label shows it.
    if (!Qt::mightBeRichText(name))
        return name;
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(name.toHtmlEscaped());
}

// What assistive tools see of a logo: a button named after its station, which
// their press clicks. Qt makes one for each logo as it is shown, whether or not
// a tool is listening, so it holds nothing of its own: the name is read from
// the station when a tool asks for it.
class AccessibleLogo : public QAccessibleWidget
{
public:
    explicit AccessibleLogo(LogoWidget* logo) : QAccessibleWidget(logo, QAccessible::Button) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return displayText(logo()->station().name);
        return QAccessibleWidget::text(type);
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            logo()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    LogoWidget* logo() const { return static_cast<LogoWidget*>(widget()); }
};

QAccessibleInterface* accessibleLogo(const QString& className, QObject* object)
{
    // Qt owns the interfaces its factories make.
    if (className == QLatin1StringView(LogoWidget::staticMetaObject.className()))
        return new AccessibleLogo(static_cast<LogoWidget*>(object));
    return nullptr;
}

void installAccessibleLogo()
{
    QAccessible::installFactory(accessibleLogo);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAccessibleLogo)

LogoWidget::LogoWidget(Station station, JpegPicture picture, QWidget* parent)
    : QWidget(parent), station_(std::move(station)), picture_(std::move(picture))
{
    setFocusPolicy(Qt::TabFocus);
}

bool LogoWidget::event(QEvent* event)
{
    // The tooltip is made when the mouse rests on the logo: set on each of
    // thousands of logos as the grid is laid out, it would cost each an event.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTipFor(displayText(station_.name)), this);
        return true;
    }
    return QWidget::event(event);
}

void LogoWidget::click()
{
    emit clicked(station_);
}

void LogoWidget::paintEvent(QPaintEvent*)
{
    if (!decoded_) {
        JpegDecoding decoding = picture_.decode(size());
        decoded_ = std::move(decoding.image);
        // A modal box must not open inside a paint: report once, afterwards.
        if (decoding.error)
            QMetaObject::invokeMethod(
                this, [error = decoding.error] { showException(error); }, Qt::QueuedConnection);
    }
    QPainter painter(this);
    if (!decoded_->isNull())
        painter.drawImage(0, 0, *decoded_);
    if (hasFocus()) {
        const QColor highlight = palette().color(QPalette::Highlight);
        for (int line = 0; line <= kHighlightLines; ++line) {
            painter.setPen(line < kHighlightLines ? highlight
                                                  : palette().color(QPalette::HighlightedText));
            painter.drawRect(rect().adjusted(line, line, -1 - line, -1 - line));
        }
    }
}

void LogoWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
}

void LogoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !std::exchange(leftPressed_, false))
        return;
    if (rect().contains(event->position().toPoint()))
        click();
}

void LogoWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click arrives here rather than as a press;
    // the release after it must not be a click (QWidget's default would make it one).
    if (event->button() == Qt::LeftButton)
        leftPressed_ = false;
}

void LogoWidget::keyPressEvent(QKeyEvent* event)
{
    // A key held down repeats its press: one player per press, not one for
    // each repeat. Enter clicks at once, Space when it is let go, as with a
    // push button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            click();
        break;
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            spacePressed_ = true;
        break;
    default:
        // The arrows are the grid's: it knows where the next logo stands.
        QWidget::keyPressEvent(event);
    }
}

void LogoWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (std::exchange(spacePressed_, false))
        click();
}

void LogoWidget::focusOutEvent(QFocusEvent* event)
{
    // Space let go on another logo than it was pressed on clicks neither.
    spacePressed_ = false;
    QWidget::focusOutEvent(event);
}

} // namespace quelmor
