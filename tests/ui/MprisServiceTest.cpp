// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher as the desktop's media controls see it: the MPRIS object on a
// session bus of the test's own, read and called through a second connection
// as a sound menu does, over Qt D-Bus.
#include "mpris/MprisService.h"

#include "support/linux/SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelmor;

namespace {

// Both player interfaces sit on the one object path, and their properties are read and written
// through the third, whose calls carry the owning interface's name as first argument.
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The longest a wait for a signal may take. qWaitFor returns as soon as its condition holds, so
// only a failing run spends it all.
constexpr int kPatienceMs = 5'000;

// What a sound menu hears.
class Listener : public QObject
{
    Q_OBJECT
public:
    // One entry per signal, in order of arrival. Tests clear it between steps, so what it holds
    // belongs to the latest show().
    std::vector<QVariantMap> changes;

public Q_SLOTS:
    // The arguments of PropertiesChanged are the interface, the changed values by name, and the
    // names merely invalidated; the last are not looked at.
    void record(const QDBusMessage& message)
    {
        EXPECT_EQ(message.arguments().value(0).toString(), kPlayer);
        // The map arrives still marshalled as a QDBusArgument, which qdbus_cast unpacks.
        changes.push_back(qdbus_cast<QVariantMap>(message.arguments().value(1)));
    }
};

// Plays both ends in one thread: the service answers on one connection, and the tests call it and
// listen on the other. Nothing is served until a test calls serve(), so a test can first arrange
// who owns the name.
class MprisServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
        // The two names must differ, since connectToBus hands back the existing connection for a
        // name already in use. TearDown drops both names, so the next test connects to its own
        // bus.
        launcher = QDBusConnection::connectToBus(bus.address(), QStringLiteral("launcher"));
        desktop = QDBusConnection::connectToBus(bus.address(), QStringLiteral("desktop"));
        ASSERT_TRUE(launcher.isConnected() && desktop.isConnected());
        // The empty service name takes the signal from any sender: the name the service will get
        // is not settled before serve().
        ASSERT_TRUE(desktop.connect(QString(), MprisService::kObjectPath, kProperties,
                                    QStringLiteral("PropertiesChanged"), &listener,
                                    SLOT(record(QDBusMessage))));
        // Once answered, the subscription is in place for what comes later.
        ASSERT_TRUE(desktop.interface()->isServiceRegistered(desktop.baseService()).value());
        service =
            std::make_unique<MprisService>(launcher, QStringLiteral("io.github.quelmor.quelmor"));
    }

    void TearDown() override
    {
        // The service goes while the connection it was built on is still open. If SetUp stopped
        // early the pointer is null, and the reset does nothing.
        service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    // Without a name the call goes to whatever name the service holds at that moment. An error
    // reply is returned like any other, so callers must check its type.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}, const QString& name = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(name.isEmpty() ? service->serviceName() : name,
                                           MprisService::kObjectPath, interface, method);
        message.setArguments(arguments);
        // The service lives in this same thread, so the wait has to let its events be handled;
        // otherwise it could not answer.
        return callAndWait(desktop, message);
    }

    // Get wraps its value in a D-Bus variant, which is taken off here. After an error reply the
    // result is an invalid QVariant, so the caller's own expectation fails as well.
    QVariant property(const QString& interface, const QString& name)
    {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
    }

    QVariantMap metadata()
    {
        return qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata")));
    }

    // Declared first and so destroyed last, after the connections and the service that use it.
    SessionBus bus;
    // QDBusConnection has no default constructor; an empty name gives an unconnected one to hold
    // the place until SetUp.
    QDBusConnection launcher{QString()};
    QDBusConnection desktop{QString()};
    Listener listener;
    std::unique_ptr<MprisService> service;
};

// The common starting state. Tests alter a copy, so two successive show() calls differ only in the
// fields a test sets itself.
MprisState playing()
{
    MprisState state;
    state.status = MprisState::Status::Playing;
    state.track = MprisState::Track{QStringLiteral("/io/github/quelmor/station/3"),
                                    QStringLiteral("Basalt Rock"),
                                    QStringLiteral("file:///cache/images/b.jpg"),
                                    QStringLiteral("http://radio.example/basalt")};
    state.volume = 0.5;
    state.canPlay = true;
    state.canPause = true;
    state.canGoNext = true;
    state.canGoPrevious = true;
    return state;
}

} // namespace

TEST_F(MprisServiceTest, TheDesktopReadsWhatPlays)
{
    ASSERT_TRUE(service->serve());
    // Nobody else is on this bus, so the plain name is free and no suffix is needed.
    EXPECT_EQ(service->serviceName(), MprisService::kServiceName);
    EXPECT_TRUE(desktop.interface()->isServiceRegistered(MprisService::kServiceName).value());

    // Who it is, before anything plays.
    EXPECT_EQ(property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Quelmor"));
    EXPECT_EQ(property(kRoot, QStringLiteral("DesktopEntry")).toString(),
              QStringLiteral("io.github.quelmor.quelmor"));
    EXPECT_TRUE(property(kRoot, QStringLiteral("CanRaise")).toBool());
    EXPECT_TRUE(property(kRoot, QStringLiteral("CanQuit")).toBool());
    EXPECT_FALSE(property(kRoot, QStringLiteral("HasTrackList")).toBool());
    EXPECT_EQ(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
              QStringLiteral("Stopped"));
    // A D-Bus object path cannot be empty, so having no track is told by the path MPRIS reserves
    // for it.
    EXPECT_EQ(
        qvariant_cast<QDBusObjectPath>(metadata().value(QStringLiteral("mpris:trackid"))).path(),
        QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    service->show(playing());
    EXPECT_EQ(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
              QStringLiteral("Playing"));
    const QVariantMap shown = metadata();
    // The types MPRIS gives them: an object path, and strings.
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(shown.value(QStringLiteral("mpris:trackid"))).path(),
              QStringLiteral("/io/github/quelmor/station/3"));
    EXPECT_EQ(shown.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Basalt Rock"));
    EXPECT_EQ(shown.value(QStringLiteral("mpris:artUrl")).toString(),
              QStringLiteral("file:///cache/images/b.jpg"));
    EXPECT_EQ(shown.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("http://radio.example/basalt"));
    EXPECT_DOUBLE_EQ(property(kPlayer, QStringLiteral("Volume")).toDouble(), 0.5);
    for (const char* can : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanControl"})
        EXPECT_TRUE(property(kPlayer, QString::fromLatin1(can)).toBool()) << can;
    EXPECT_FALSE(property(kPlayer, QStringLiteral("CanSeek")).toBool());
    EXPECT_DOUBLE_EQ(property(kPlayer, QStringLiteral("Rate")).toDouble(), 1.0);

    // What changed is told at once, and only that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.changes.empty(); }, kPatienceMs));
    // The wait above is an ASSERT because front() must not be called on an empty vector.
    const QVariantMap first = listener.changes.front();
    EXPECT_EQ(first.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_TRUE(first.contains(QStringLiteral("Metadata")));
    EXPECT_TRUE(first.contains(QStringLiteral("Volume")));
    listener.changes.clear();

    // Track and volume are those already shown, which leaves the status as the one difference to
    // tell.
    MprisState paused = playing();
    paused.status = MprisState::Status::Paused;
    service->show(paused);
    service->show(paused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.changes.empty(); }, kPatienceMs));
    // The wait ends at the first signal; this pause gives a second one, from the repeated show(),
    // time to arrive and be caught.
    QTest::qWait(100);
    // Comparing the whole list checks both counts: one signal, holding one property.
    EXPECT_EQ(
        listener.changes,
        (std::vector<QVariantMap>{{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}}));

    // A player without a channel for them takes neither play nor pause.
    listener.changes.clear();
    // The status stays Playing, so the two flags are seen to follow the state's own fields and not
    // the status.
    MprisState unsteered = playing();
    unsteered.canPlay = false;
    unsteered.canPause = false;
    service->show(unsteered);
    EXPECT_FALSE(property(kPlayer, QStringLiteral("CanPause")).toBool());
    EXPECT_FALSE(property(kPlayer, QStringLiteral("CanPlay")).toBool());
}

TEST_F(MprisServiceTest, TheDesktopsRequestsArePassedOn)
{
    ASSERT_TRUE(service->serve());
    service->show(playing());
    std::vector<std::string> asked;
    // Only the pointer is captured, which is enough because the names passed are string literals.
    const auto note = [&](const char* what) { return [&asked, what] { asked.push_back(what); }; };
    QObject::connect(service.get(), &MprisService::playAsked, note("play"));
    QObject::connect(service.get(), &MprisService::pauseAsked, note("pause"));
    QObject::connect(service.get(), &MprisService::playPauseAsked, note("play-pause"));
    QObject::connect(service.get(), &MprisService::stopAsked, note("stop"));
    QObject::connect(service.get(), &MprisService::nextAsked, note("next"));
    QObject::connect(service.get(), &MprisService::previousAsked, note("previous"));
    QObject::connect(service.get(), &MprisService::raiseAsked, note("raise"));
    QObject::connect(service.get(), &MprisService::quitAsked, note("quit"));
    std::vector<double> volumes;
    QObject::connect(service.get(), &MprisService::volumeAsked,
                     [&](double volume) { volumes.push_back(volume); });

    for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}) {
        const QDBusMessage reply = call(kPlayer, QString::fromLatin1(method));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method;
    }
    for (const char* method : {"Raise", "Quit"})
        EXPECT_EQ(call(kRoot, QString::fromLatin1(method)).type(), QDBusMessage::ReplyMessage);
    // Read without waiting: each request must have been passed on by the time its reply came, in
    // the order of the two loops.
    EXPECT_EQ(asked, (std::vector<std::string>{"play", "pause", "play-pause", "stop", "next",
                                               "previous", "raise", "quit"}));

    // Set expects a variant as its third argument; a bare double would be sent with another
    // signature. 0.25 differs from the 0.5 shown and is exact in binary, so it can be compared
    // with ==.
    const QDBusMessage set =
        call(kProperties, QStringLiteral("Set"),
             {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.25))});
    EXPECT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    EXPECT_EQ(volumes, std::vector<double>{0.25});

    // Seeking a live stream does nothing; opening an address is refused.
    EXPECT_EQ(call(kPlayer, QStringLiteral("Seek"), {qlonglong(5'000'000)}).type(),
              QDBusMessage::ReplyMessage);
    const QDBusMessage open =
        call(kPlayer, QStringLiteral("OpenUri"), {QStringLiteral("http://elsewhere/")});
    EXPECT_EQ(open.type(), QDBusMessage::ErrorMessage);
    // Six player methods and two root ones make eight; neither Set, Seek nor OpenUri added
    // another.
    EXPECT_EQ(asked.size(), 8u);
}

// A second launcher, of another catalogue, is a second player; without a
// bus, nothing happens.
TEST_F(MprisServiceTest, EachLauncherIsAPlayerOfItsOwn)
{
    // A bus name belongs to a connection, so the rival needs one of its own for the name to be
    // refused to the launcher.
    QDBusConnection other =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("other launcher"));
    ASSERT_TRUE(other.isConnected());
    // Taken before serve(), which then has to fall back to a name with a suffix.
    ASSERT_TRUE(other.registerService(MprisService::kServiceName));
    ASSERT_TRUE(service->serve());
    EXPECT_TRUE(service->serviceName().startsWith(MprisService::kServiceName +
                                                  QStringLiteral(".instance")));
    service->show(playing());
    EXPECT_EQ(call(kPlayer, QStringLiteral("Play"), {}, service->serviceName()).type(),
              QDBusMessage::ReplyMessage);
    // Gone with its launcher.
    const QString name = service->serviceName();
    // The name was copied first, because service is null from here on and property(), or call()
    // without a name, would dereference it.
    service.reset();
    // The launcher's connection is still open, so the name is gone because the service gave it up.
    EXPECT_FALSE(desktop.interface()->isServiceRegistered(name).value());
    QDBusConnection::disconnectFromBus(QStringLiteral("other launcher"));

    const QTemporaryDir empty;
    // The directory is empty, so there is no socket to reach, and the connection object returned
    // is not connected.
    QDBusConnection absent = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + empty.filePath(QStringLiteral("bus")),
        QStringLiteral("absent"));
    {
        // The inner scope ends this service before its connection is dropped by name.
        MprisService alone(absent, QStringLiteral("io.github.quelmor.quelmor"));
        EXPECT_FALSE(alone.serve());
        alone.show(playing());
        EXPECT_FALSE(alone.isServed());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("absent"));
}

#include "MprisServiceTest.moc"
