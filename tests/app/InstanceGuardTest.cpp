// SPDX-License-Identifier: GPL-3.0-or-later
// One launcher per catalogue: a second start with the same settings file
// brings the first one's window forward and ends; one with another settings
// file is a launcher of its own. The second start is the real program.
#include "app/InstanceGuard.h"

#include "support/linux/LauncherFixture.h"
#include "support/linux/WindowStart.h"
#include "tools/ToolRun.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelmor;

namespace {

class InstanceGuardTest : public LauncherFixture
{
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        QDir().mkpath(QString::fromStdString(runtime.path("quelmor")));
        QFile::setPermissions(QString::fromStdString(runtime.path("quelmor")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        publish({{"Aurora", "http://radio.example/a", Qt::red}});
        writeServerSettings(1, 1, "First");
    }

    QString folder() const { return QString::fromStdString(runtime.path("quelmor")); }

    // The launcher started again, as a user starts it from the menu, in a
    // folder of its own; it is ended if it runs on.
    QProcess* startAgain(const std::string& folderOfWork)
    {
        auto* launcher = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(runtime.path()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString(work.path("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        launcher->setProcessEnvironment(environment);
        launcher->setWorkingDirectory(QString::fromStdString(folderOfWork));
        launcher->start(QStringLiteral(QUELMOR_LAUNCHER), {});
        return launcher;
    }

    TempDir runtime;
};

} // namespace

TEST_F(InstanceGuardTest, ASecondStartWithTheSameSettingsRaisesTheFirstAndEnds)
{
    MainWindow window(locations());
    InstanceGuard guard(folder(), locations().settingsFile);
    ASSERT_EQ(guard.claim(), InstanceGuard::Claim::First);
    QObject::connect(&guard, &InstanceGuard::forwardAsked, &window, &MainWindow::bringForward);
    ASSERT_TRUE(runStart(window));

    // Another window has the focus when the user starts the launcher again.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const std::unique_ptr<QProcess> second(startAgain(work.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 10000))
        << second->readAllStandardError().toStdString();
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));

    // Named otherwise, by a link, it is the same settings file.
    std::filesystem::create_directories(work.path("elsewhere"));
    std::filesystem::create_symlink(work.path("distribute.url"),
                                    work.path("elsewhere/distribute.url"));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const std::unique_ptr<QProcess> third(startAgain(work.path("elsewhere")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return third->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST_F(InstanceGuardTest, AStartWithAnotherSettingsFileIsALauncherOfItsOwn)
{
    InstanceGuard guard(folder(), locations().settingsFile);
    ASSERT_EQ(guard.claim(), InstanceGuard::Claim::First);
    int asked = 0;
    QObject::connect(&guard, &InstanceGuard::forwardAsked, [&] { ++asked; });

    TempDir otherWork;
    otherWork.write("distribute.url", readFile(work.path("distribute.url")));
    const std::unique_ptr<QProcess> other(startAgain(otherWork.path()));
    // It runs on, with its window: it is still there after a while.
    EXPECT_FALSE(QTest::qWaitFor([&] { return other->state() == QProcess::NotRunning; }, 2000));
    EXPECT_EQ(asked, 0);
    other->terminate(); // as at logout: it ends as its window's close does
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(other->exitCode(), 0) << other->readAllStandardError().toStdString();
}

// A launcher killed outright holds no lock, and the socket it left is no
// hindrance; without a folder of its own, nothing is guarded.
TEST_F(InstanceGuardTest, WhatAKilledLauncherLeftIsTakenOver)
{
    // Its lock file, held by no one now, and its socket's name, taken.
    const InstanceGuard names(folder(), locations().settingsFile);
    QFile(names.lockPath()).open(QIODevice::WriteOnly);
    QFile(names.socketPath()).open(QIODevice::WriteOnly);
    InstanceGuard next(folder(), locations().settingsFile);
    EXPECT_EQ(next.claim(), InstanceGuard::Claim::First);
    QLocalSocket probe;
    probe.connectToServer(next.socketPath());
    EXPECT_TRUE(probe.waitForConnected(5000));

    InstanceGuard unguarded(QString(), locations().settingsFile);
    EXPECT_EQ(unguarded.claim(), InstanceGuard::Claim::Unguarded);
}
