#include "ui/MessageBoxes.h"

#include "core/DisplayText.h"
#include "core/Error.h"
#include "core/Termination.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace quelmor {
namespace {

void runModal(QMessageBox& box)
{
    // Messages carry paths and texts from outside: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    // A box shown while the program is ending closes by itself at once.
    if (terminateRequested())
        return;
    QPointer<QMessageBox> guard(&box);
    const auto connection =
        QObject::connect(&Termination::instance(), &Termination::requested, &box, [guard] {
            if (guard)
                guard->done(QMessageBox::Ok);
        });
    box.exec();
    QObject::disconnect(connection);
}

} // namespace

QString applicationTitleFor(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    if (const auto dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle()
{
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

std::string exceptionDisplayText(const std::exception_ptr& error)
{
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        text = e.message();
    } catch (...) {
        return {};
    }
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void showException(const std::exception_ptr& error)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(),
                    displayText(exceptionDisplayText(error)), QMessageBox::Ok);
    runModal(box);
}

void showMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), displayText(text), QMessageBox::Ok);
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    runModal(box);
}

} // namespace quelmor
