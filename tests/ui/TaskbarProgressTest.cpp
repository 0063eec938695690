// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's progress as a task bar or dock sees it: Update signals on a
// session bus of the test's own, received by a second connection that
// subscribes to them the way Plasma's task manager does.
#include "ui/TaskbarProgress.h"

#include "support/linux/LauncherFixture.h"
#include "support/linux/SessionBus.h"
#include "support/linux/WindowStart.h"
#include "ui/MainWindow.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

const QString kEntryId = QStringLiteral("io.github.quelmor.quelmor");
const QString kAppUri = QStringLiteral("application://io.github.quelmor.quelmor.desktop");

// A generous bound for what should take milliseconds, against a loaded machine.
constexpr int kPatienceMs = 5'000;

// Long enough for a value held for the pace to have been sent, were it still due.
constexpr int kQuietMs = static_cast<int>(TaskbarProgress::kMinInterval.count()) * 3;

struct Update
{
    QString path;
    QString signature;
    QString appUri;
    QVariantMap properties;

    std::optional<double> progress() const
    {
        const QVariant value = properties.value(QStringLiteral("progress"));
        return value.isValid() ? std::optional(value.toDouble()) : std::nullopt;
    }
    bool visible() const { return properties.value(QStringLiteral("progress-visible")).toBool(); }
};

// What a task bar hears.
class Listener : public QObject
{
    Q_OBJECT
public:
    std::vector<Update> updates;

public Q_SLOTS:
    void record(const QDBusMessage& message)
    {
        const QVariantList arguments = message.arguments();
        updates.push_back({message.path(), message.signature(), arguments.value(0).toString(),
                           qdbus_cast<QVariantMap>(arguments.value(1))});
    }
};

// A message Qt or the code under test would print, in place of printing it.
std::vector<QString> printed;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    printed.push_back(text);
}

class CapturedMessages
{
public:
    CapturedMessages() : previous_(qInstallMessageHandler(keepMessage)) { printed.clear(); }
    ~CapturedMessages() { qInstallMessageHandler(previous_); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

private:
    QtMessageHandler previous_;
};

class TaskbarProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
        sender = QDBusConnection::connectToBus(bus.address(), QStringLiteral("launcher"));
        watcher = QDBusConnection::connectToBus(bus.address(), QStringLiteral("taskbar"));
        ASSERT_TRUE(sender.isConnected()) << sender.lastError().message().toStdString();
        ASSERT_TRUE(watcher.isConnected()) << watcher.lastError().message().toStdString();
        // Any sender, any path, as the task bars subscribe.
        ASSERT_TRUE(watcher.connect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &listener, SLOT(record(QDBusMessage))));
        // The bus handles a connection's messages in order: once this call
        // returns, the subscription is in place for everything sent later.
        ASSERT_TRUE(watcher.interface()->isServiceRegistered(sender.baseService()).value());
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("taskbar"));
    }

    bool waitForUpdates(std::size_t count, int patienceMs = kPatienceMs)
    {
        return QTest::qWaitFor([&] { return listener.updates.size() >= count; }, patienceMs);
    }

    // Waits long enough for anything still due to arrive, and says whether
    // more than `count` updates came.
    bool moreArriveThan(std::size_t count) { return waitForUpdates(count + 1, kQuietMs); }

    // Lets whatever is still on its way arrive, then forgets every update.
    void forgetUpdates()
    {
        while (moreArriveThan(listener.updates.size())) {
        }
        listener.updates.clear();
    }

    std::vector<double> progressValues() const
    {
        std::vector<double> values;
        for (const Update& update : listener.updates)
            values.push_back(update.progress().value_or(-1));
        return values;
    }

    SessionBus bus;
    QDBusConnection sender{QString()};
    QDBusConnection watcher{QString()};
    Listener listener;
};

} // namespace

TEST_F(TaskbarProgressTest, ATaskbarSeesTheLaunchersEntryWithItsProgress)
{
    // desktopFileName() has no ".desktop"; a name given with it is not doubled.
    for (const QString& id : {kEntryId, kEntryId + QStringLiteral(".desktop")}) {
        SCOPED_TRACE(id.toStdString());
        listener.updates.clear();
        {
            TaskbarProgress progress(sender, id);
            progress.setProgress(1, 4);
            ASSERT_TRUE(waitForUpdates(1));
        }
        ASSERT_TRUE(waitForUpdates(2)); // the entry cleared as the object went

        const Update& update = listener.updates.front();
        EXPECT_EQ(update.appUri, kAppUri);
        EXPECT_EQ(update.signature, QStringLiteral("sa{sv}"));
        EXPECT_TRUE(update.path.startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")))
            << update.path.toStdString();
        // The docks read the values by their D-Bus types: a double and a boolean.
        const QVariant fraction = update.properties.value(QStringLiteral("progress"));
        const QVariant visible = update.properties.value(QStringLiteral("progress-visible"));
        EXPECT_EQ(fraction.typeId(), QMetaType::Double);
        EXPECT_EQ(visible.typeId(), QMetaType::Bool);
        EXPECT_DOUBLE_EQ(fraction.toDouble(), 0.25);
        EXPECT_TRUE(visible.toBool());
    }
}

TEST_F(TaskbarProgressTest, TheFractionStaysBetweenZeroAndOne)
{
    struct Case
    {
        qint64 done;
        qint64 total;
        double shown;
    };
    const Case cases[] = {
        {0, 5000, 0.0}, {2500, 5000, 0.5}, {5000, 5000, 1.0},
        {0, 0, 1.0},   // a phase with nothing to do is done, not a division by zero
        {7, 5, 1.0},   // more steps than announced
        {-1, 10, 0.0}, // a count gone wrong shows as an empty bar
        {3, -1, 1.0},  // so does a total gone wrong, as a full one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
        listener.updates.clear();
        {
            TaskbarProgress progress(sender, kEntryId);
            progress.setProgress(c.done, c.total);
            ASSERT_TRUE(waitForUpdates(1));
        }
        ASSERT_TRUE(waitForUpdates(2)); // the entry cleared as the object went
        ASSERT_TRUE(listener.updates.front().progress().has_value());
        EXPECT_DOUBLE_EQ(*listener.updates.front().progress(), c.shown);
    }
}

TEST_F(TaskbarProgressTest, ABurstOfStepsSendsFewSignalsAndEndsWithTheLatest)
{
    // A logo phase over a catalogue of 5,000 stations, all logos cached.
    constexpr qint64 kSteps = 5000;
    TaskbarProgress progress(sender, kEntryId);
    QElapsedTimer burst;
    burst.start();
    for (qint64 done = 0; done < kSteps; ++done)
        progress.setProgress(done, kSteps);
    const qint64 burstMs = burst.elapsed();

    const double latest = double(kSteps - 1) / double(kSteps);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !listener.updates.empty() && listener.updates.back().progress() == latest; },
        kPatienceMs))
        << "the latest value never arrived";
    EXPECT_FALSE(moreArriveThan(listener.updates.size()));

    // The first value at once, then at most one per interval while the burst
    // lasted, then the one that waited.
    const auto allowed = std::size_t(2 + burstMs / TaskbarProgress::kMinInterval.count());
    EXPECT_LE(listener.updates.size(), allowed) << "the burst took " << burstMs << " ms";
    const std::vector<double> values = progressValues();
    EXPECT_DOUBLE_EQ(values.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// The last value of a phase, and the clearing, must reach the task bar at once
// rather than after the pace: the program may end right after them. A held
// value (2 of 10) must not follow them either.
struct AtOnceCase
{
    const char* action;
    void (*act)(TaskbarProgress&);
    std::optional<double> progress; // none: the update carries no fraction
    bool visible;

    friend void PrintTo(const AtOnceCase& c, std::ostream* out) { *out << c.action; }
};

class TaskbarProgressAtOnceTest : public TaskbarProgressTest,
                                  public testing::WithParamInterface<AtOnceCase>
{};

TEST_P(TaskbarProgressAtOnceTest, ArrivesAndDropsTheValueHeldForThePace)
{
    const AtOnceCase& c = GetParam();
    // A value held for the pace would go about kMinInterval after the first;
    // what is sent at once arrives within milliseconds. A busy machine can
    // hold any message back, so an attempt that is slow proves nothing and
    // another one is made; one that holds the value back never succeeds.
    constexpr int kAttempts = 10;
    const qint64 quickMs = TaskbarProgress::kMinInterval.count() / 2;
    qint64 fastestMs = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        forgetUpdates(); // what the attempt before sent, its object's clearing included
        TaskbarProgress progress(sender, kEntryId);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        progress.setProgress(1, 10); // sent at once: the first
        progress.setProgress(2, 10); // held for the pace
        c.act(progress);
        ASSERT_TRUE(waitForUpdates(2));
        const qint64 arrivedMs = sinceFirst.elapsed();
        if (fastestMs < 0 || arrivedMs < fastestMs)
            fastestMs = arrivedMs;
        if (arrivedMs >= quickMs)
            continue;

        const Update& last = listener.updates.at(1);
        EXPECT_EQ(last.appUri, kAppUri);
        EXPECT_EQ(last.progress(), c.progress);
        EXPECT_EQ(last.visible(), c.visible);
        EXPECT_FALSE(moreArriveThan(2)) << "the held value came after " << c.action;
        return;
    }
    FAIL() << "after " << c.action << " no attempt's update arrived within " << quickMs
           << " ms; the fastest took " << fastestMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    TheLastValueAndTheClearing, TaskbarProgressAtOnceTest,
    testing::Values(
        AtOnceCase{"final", [](TaskbarProgress& p) { p.setProgress(10, 10); }, 1.0, true},
        AtOnceCase{"clear", [](TaskbarProgress& p) { p.clear(); }, std::nullopt, false}),
    [](const auto& test) { return std::string(test.param.action); });

TEST_F(TaskbarProgressTest, DestroyingItWhileProgressShowsClearsTheEntry)
{
    {
        TaskbarProgress progress(sender, kEntryId);
        progress.setProgress(1, 10);
        progress.setProgress(2, 10); // held for the pace when the window closes
    }
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_FALSE(moreArriveThan(2));
    const Update& last = listener.updates.back();
    EXPECT_EQ(last.appUri, kAppUri);
    EXPECT_FALSE(last.progress().has_value());
    EXPECT_FALSE(last.visible());
    EXPECT_TRUE(last.properties.contains(QStringLiteral("progress-visible")));
}

// Without a session bus (a console, a container, a minimal window manager) or
// without an entry to name, the launcher runs as ever: nothing is sent and
// nothing printed.
TEST_F(TaskbarProgressTest, WithoutABusOrAnEntryNothingHappens)
{
    const QTemporaryDir empty;
    QDBusConnection absent = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + empty.filePath(QStringLiteral("bus")),
        QStringLiteral("absent"));
    ASSERT_FALSE(absent.isConnected());

    struct Case
    {
        const char* name;
        QDBusConnection connection;
        QString entryId;
    };
    const Case cases[] = {
        {"no bus", absent, kEntryId},
        {"no entry id", sender, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedMessages messages;
        {
            TaskbarProgress progress(c.connection, c.entryId);
            for (qint64 done = 0; done < 100; ++done)
                progress.setProgress(done, 100);
            progress.setProgress(1, 100); // held for the pace, were anything sent
            progress.clear();
            progress.setProgress(1, 100);
        }
        EXPECT_FALSE(waitForUpdates(1, kQuietMs));
        EXPECT_TRUE(printed.empty()) << printed.front().toStdString();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("absent"));
}

namespace {

// A launcher's window on a desktop whose session bus is the test's own.
class WindowOnTheTaskbar : public LauncherFixture
{
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
        watcher = QDBusConnection::connectToBus(bus.address(), QStringLiteral("taskbar"));
        ASSERT_TRUE(watcher.isConnected());
        ASSERT_TRUE(watcher.connect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &listener, SLOT(record(QDBusMessage))));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        previousId_ = QGuiApplication::desktopFileName();
        QGuiApplication::setDesktopFileName(kEntryId);
    }

    void TearDown() override
    {
        QGuiApplication::setDesktopFileName(previousId_);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QDBusConnection::disconnectFromBus(QStringLiteral("taskbar"));
        LauncherFixture::TearDown();
    }

    SessionBus bus;
    QDBusConnection watcher{QString()};
    Listener listener;

private:
    QString previousId_;
};

} // namespace

// The window shows its logo phase on its entry, as the missing logos arrive,
// and clears it once the update is over.
TEST_F(WindowOnTheTaskbar, TheLogoPhaseShowsOnTheEntryAndIsClearedAtItsEnd)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    writeServerSettings(1, 3, "");
    MainWindow window(locations());
    ASSERT_TRUE(runStart(window));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !listener.updates.empty() && !listener.updates.back().visible(); },
        kPatienceMs));
    ASSERT_GE(listener.updates.size(), 2u);
    const Update& first = listener.updates.front();
    EXPECT_EQ(first.appUri, kAppUri);
    EXPECT_TRUE(first.visible());
    EXPECT_DOUBLE_EQ(first.progress().value_or(-1), 0.0);
    for (const Update& update : listener.updates)
        EXPECT_EQ(update.appUri, kAppUri);
}

#include "TaskbarProgressTest.moc"
