// SPDX-License-Identifier: GPL-3.0-or-later
// One launcher per catalogue: a second start with the same settings file
// brings the first one's window forward and ends; one with another settings
// file is a launcher of its own. The second start is the real program.
#include "app/InstanceGuard.h"

#include "player/PlayerSession.h"
#include "player/RuntimeFolder.h"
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
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelmor;

namespace {

void overwrite(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// An environment variable of this process set for a scope, as it was after.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name), was_(qgetenv(name)), set_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedVariable()
    {
        if (set_)
            qputenv(name_, was_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    QByteArray was_;
    bool set_;
};

class InstanceGuardTest : public LauncherFixture
{
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        QDir().mkpath(QString::fromStdString(runtime.path("quelmor")));
        QDir().mkpath(QString::fromStdString(runtime.path("tmp")));
        QFile::setPermissions(QString::fromStdString(runtime.path("quelmor")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        publish({{"Aurora", "http://radio.example/a", Qt::red}});
        writeServerSettings(1, 1, "First");
    }

    QString folder() const { return QString::fromStdString(runtime.path("quelmor")); }

    // What another local user may do to the usual folders' names before
    // this user's first start: a folder everyone may enter, a link to a
    // folder of this user's, a file.
    void takeUsualFolders() const
    {
        std::filesystem::create_directories(runtime.path("elsewhere"));
        ::chmod(runtime.path("elsewhere").c_str(), 0700);
        for (int n = 0; n <= 8; ++n) {
            const std::string name = runtime.path("quelmor") + (n ? "-" + std::to_string(n) : "");
            std::filesystem::remove(name);
            if (n % 3 == 0) {
                std::filesystem::create_directories(name);
                ::chmod(name.c_str(), 0777);
            } else if (n % 3 == 1) {
                ASSERT_TRUE(makeSymbolicLink(runtime.path("elsewhere"), name));
            } else {
                overwrite(name, "x");
            }
        }
    }

    // The places a launcher started by startAgain() looks in.
    RuntimeFolderPlaces places() const
    {
        return {folder(), QString::fromStdString(runtime.path("tmp")),
                QString::fromStdString(work.path("config/quelmor/runtime-folder")), ::geteuid()};
    }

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
        environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(runtime.path("tmp")));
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

// Another local user who took every usual name does not make two launchers of
// one catalogue: the first start makes a folder of a fresh name and records
// it, and the next start of the same user finds it there.
TEST_F(InstanceGuardTest, OneLauncherPerCatalogueHoldsWhenTheUsualFoldersAreTaken)
{
    takeUsualFolders();
    // This process is the first start, in the surroundings of the second.
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
    const ScopedVariable temporaryVariable("TMPDIR", runtime.path("tmp"));
    const ScopedVariable configVariable("XDG_CONFIG_HOME", work.path("config"));
    const QString fresh = PlayerSession::runtimeFolder();
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_TRUE(fresh.startsWith(QString::fromStdString(runtime.path("tmp/quelmor-"))))
        << fresh.toStdString();
    EXPECT_TRUE(isPrivateFolder(fresh, ::geteuid()));
    EXPECT_EQ(readFile(work.path("config/quelmor/runtime-folder")), fresh.toStdString() + "\n");
    struct stat record
    {};
    ASSERT_EQ(::stat(work.path("config/quelmor/runtime-folder").c_str(), &record), 0);
    EXPECT_EQ(record.st_mode & 0777, 0600u);

    InstanceGuard guard(fresh, locations().settingsFile);
    ASSERT_EQ(guard.claim(), InstanceGuard::Claim::First);
    int asked = 0;
    QObject::connect(&guard, &InstanceGuard::forwardAsked, [&] { ++asked; });
    const std::unique_ptr<QProcess> second(startAgain(work.path()));
    const bool ended =
        QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 10000);
    if (!ended)
        second->kill();
    ASSERT_TRUE(ended) << "a second launcher of the catalogue runs beside the first";
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PlayerSession::runtimeFolder(), fresh);
}

// Launchers that started in the recorded folder run there still when the
// other user frees the usual names: the next start must join them.
TEST_F(InstanceGuardTest, TheRecordedFolderOutlastsTheUsualNamesFreedAgain)
{
    takeUsualFolders();
    const QString recorded = findRuntimeFolder(places());
    ASSERT_FALSE(recorded.isEmpty());
    for (int n = 0; n <= 8; ++n)
        std::filesystem::remove(runtime.path("quelmor") + (n ? "-" + std::to_string(n) : ""));

    EXPECT_EQ(findRuntimeFolder(places()), recorded);
}

// The record is only a name: the folder it names is trusted only while it is
// still this user's alone, and a record others may change is not read.
TEST_F(InstanceGuardTest, TheRecordedFolderIsCheckedAgainBeforeItIsUsed)
{
    takeUsualFolders();
    const std::string recordPath = work.path("config/quelmor/runtime-folder");
    const struct
    {
        const char* name;
        std::function<void(const std::string& recorded)> spoil;
        bool fresh; // a fresh folder replaces the recorded one; else none is had
    } cases[] = {
        {"still private", [](const std::string&) {}, false},
        {"entered by others", [](const std::string& f) { ::chmod(f.c_str(), 0777); }, true},
        {"replaced by a link",
         [this](const std::string& f) {
             std::filesystem::remove(f);
             ASSERT_TRUE(makeSymbolicLink(runtime.path("elsewhere"), f));
         },
         true},
        {"gone", [](const std::string& f) { std::filesystem::remove(f); }, true},
        {"named relatively", [&](const std::string&) { overwrite(recordPath, "tmp/x\n"); }, true},
        {"without its line end", [&](const std::string& f) { overwrite(recordPath, f); }, true},
        {"record others may write", [&](const std::string&) { ::chmod(recordPath.c_str(), 0622); },
         false},
        {"record's folder others may write",
         [&](const std::string&) { ::chmod(work.path("config/quelmor").c_str(), 0777); }, false},
        {"record is a link",
         [&](const std::string& f) {
             overwrite(work.path("elsewhere-record"), f + "\n");
             std::filesystem::remove(recordPath);
             ASSERT_TRUE(makeSymbolicLink(work.path("elsewhere-record"), recordPath));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(work.path("config"));
        const QString recorded = findRuntimeFolder(places());
        ASSERT_FALSE(recorded.isEmpty());
        const bool spoiledRecord = std::string_view(c.name).starts_with("record");
        c.spoil(recorded.toStdString());

        const QString found = findRuntimeFolder(places());

        if (!c.fresh && !spoiledRecord) {
            EXPECT_EQ(found, recorded);
        } else if (c.fresh) {
            EXPECT_NE(found, recorded);
            EXPECT_FALSE(found.isEmpty());
            EXPECT_TRUE(isPrivateFolder(found, ::geteuid()));
            EXPECT_EQ(readFile(recordPath), found.toStdString() + "\n");
            EXPECT_EQ(findRuntimeFolder(places()), found);
        } else {
            EXPECT_EQ(found, QString());
        }
        ::chmod(work.path("config/quelmor").c_str(), 0700);
    }
}
