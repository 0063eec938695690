// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MessageBoxes.h"

#include "core/LauncherTexts.h"
#include "core/ShownText.h"
#include "platform/linux/DisplayText.h"
#include "ui/BoxModality.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace quelmor {
namespace {

QMessageBox* openBox(QMessageBox::Icon icon, const QString& text, QWidget* parent,
                     const std::string& details = {})
{
    auto* box = new QMessageBox(icon, applicationTitle(), text, QMessageBox::Ok, parent);
    // Messages carry paths and texts from outside: shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    if (!details.empty())
        box->setDetailedText(displayText(shownLines(details)));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own modality would keep the window from being closed while the
    // box is open; the box is modal to its window in BoxModality's way.
    box->setWindowModality(Qt::NonModal);
    if (parent)
        new BoxModality(*box, *parent->window());
    return box;
}

} // namespace

QString applicationTitle()
{
    return QString::fromStdString(
        applicationTitleOf(QCoreApplication::applicationFilePath().toStdString()));
}

QMessageBox* showException(const std::exception_ptr& error, QWidget* parent)
{
    QMessageBox* box =
        openBox(QMessageBox::Critical, displayText(shownLines(exceptionDisplayText(error))), parent,
                exceptionDetails(error));
    box->show();
    return box;
}

QMessageBox* showMessage(const std::string& text, QWidget* parent, const std::string& details)
{
    QMessageBox* box = openBox(QMessageBox::NoIcon, displayText(shownLines(text)), parent, details);
    box->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - box->rect().center());
    box->show();
    return box;
}

} // namespace quelmor

namespace quelmor {

QMessageBox* showWarning(const QString& text, QWidget* parent)
{
    QMessageBox* box =
        openBox(QMessageBox::Warning, displayText(shownLines(text.toStdString())), parent);
    box->show();
    return box;
}

} // namespace quelmor
