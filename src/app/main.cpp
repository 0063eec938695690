// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/FirstStartDialog.h"
#include "app/InstanceGuard.h"
#include "app/ProcessSurroundings.h"
#include "app/QuitSignals.h"
#include "catalogue/SettingsInstall.h"
#include "core/TerminalText.h"
#include "platform/Files.h"
#include "platform/linux/PosixFiles.h"
#include "player/PlayerSession.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <memory>

namespace {

// Answered without a window, so also where there is no display.
int installSettings(int argc, char** argv, const quelmor::SettingsInstallRequest& request)
{
    const auto destination =
        quelmor::userDistributionSettingsFile(quelmor::surroundingsOfThisProcess());
    if (!destination) {
        quelmor::logLine("no home folder to install the settings in: set HOME or XDG_CONFIG_HOME");
        return 1;
    }
    QCoreApplication app(argc, argv);
    quelmor::SettingsInstall install(request, *destination, quelmor::readSettingsSource);
    install.start([](int status) { QCoreApplication::exit(status); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const quelmor::CommandLineAnswer answer = quelmor::readCommandLine(argc, argv);
    if (answer.exitStatus)
        return *answer.exitStatus;
    if (answer.install)
        return installSettings(argc, argv, *answer.install);
    if (const auto missing = quelmor::missingDisplay()) {
        quelmor::logLine(*missing);
        return 1;
    }
    // Qt's own event dispatcher rather than GLib's, which wakes itself each
    // time a socket is watched or let go: an update of thousands of logos
    // makes as many connections, and paid for it in a tenth of its time.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    std::unique_ptr<quelmor::Application> app;
    {
        const quelmor::PlatformFailureGuard guard;
        app = std::make_unique<quelmor::Application>(argc, argv);
    }
    // The id by which a Wayland desktop finds the window's menu entry, and so
    // its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELMOR_APP_ID));
    const quelmor::QuitSignals quitSignals;
    const auto surroundings = quelmor::surroundingsOfThisProcess();
    const auto locations = quelmor::locateCatalogue(surroundings, quelmor::userMayWriteIn);
    // A catalogue without settings yet is the one the first start installs.
    const auto installed = quelmor::userDistributionSettingsFile(surroundings);
    quelmor::InstanceGuard guard(quelmor::PlayerSession::runtimeFolder(),
                                 quelmor::fileExists(locations.settingsFile) || !installed
                                     ? locations.settingsFile
                                     : *installed);
    if (guard.claim() == quelmor::InstanceGuard::Claim::HandedOver)
        return 0;
    int status = 0;
    try {
        quelmor::MainWindow window(locations);
        QObject::connect(&quitSignals, &quelmor::QuitSignals::received, &window, &QWidget::close);
        QObject::connect(&guard, &quelmor::InstanceGuard::forwardAsked, &window,
                         &quelmor::MainWindow::bringForward);
        quelmor::askForSettingsAtFirstStart(window, surroundings);
        window.show();
        status = app->exec();
    } catch (...) {
        quelmor::logLine(quelmor::exceptionDisplayText(std::current_exception()));
        QObject::connect(quelmor::showException(std::current_exception()), &QDialog::finished,
                         app.get(), [] { QCoreApplication::exit(1); });
        QObject::connect(&quitSignals, &quelmor::QuitSignals::received, app.get(),
                         [] { QCoreApplication::exit(1); });
        status = app->exec();
    }
    return status != 0 || !app->hasShownError() ? status : 1;
}
