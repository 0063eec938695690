// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace quelmor {
namespace {

// What a second start says, and what the first answers once it has heard.
const QByteArray kForward = "forward\n";
const QByteArray kDone = "done\n";
// A request is one short line; a client that sends more is none of ours.
constexpr qint64 kLongestRequest = 64;
// A second start that comes while the first has not begun to listen tries
// again after this long.
constexpr std::chrono::milliseconds kRetryInterval{50};

// The settings file's one name: every path to it, a link's included, names
// the same launcher; a file not there yet is named by its absolute path.
QString settingsName(const std::string& settingsFile)
{
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(settingsFile)));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

} // namespace

InstanceGuard::InstanceGuard(const QString& folder, const std::string& settingsFile,
                             QObject* parent)
    : QObject(parent)
{
    if (folder.isEmpty())
        return;
    // Short enough for a socket's path, whatever the settings file's is.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(settingsName(settingsFile)),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16));
    lockPath_ = folder + QStringLiteral("/launcher-") + name + QStringLiteral(".lock");
    socketPath_ = folder + QStringLiteral("/launcher-") + name + QStringLiteral(".sock");
    server_.setMaxPendingConnections(4);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceGuard::answer);
}

InstanceGuard::~InstanceGuard()
{
    server_.close();
}

InstanceGuard::Claim InstanceGuard::claim()
{
    if (lockPath_.isEmpty())
        return Claim::Unguarded;
    lock_ = FileDescriptor(::open(QFile::encodeName(lockPath_).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_.isOpen())
        return Claim::Unguarded;
    int locked;
    do
        locked = ::flock(lock_.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        // A socket that a launcher killed outright left behind.
        QLocalServer::removeServer(socketPath_);
        server_.listen(socketPath_);
        return Claim::First;
    }
    const bool held = errno == EWOULDBLOCK;
    lock_.close();
    // A holder that does not answer (stopped, say) leaves this start a
    // window of its own rather than none.
    return held && handOver() ? Claim::HandedOver : Claim::Unguarded;
}

bool InstanceGuard::handOver()
{
    const QDeadlineTimer deadline(kAnswerPatience);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(kRetryInterval.count()));
    }
    socket.write(kForward);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == kDone;
}

void InstanceGuard::answer()
{
    while (QLocalSocket* client = server_.nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        client->setReadBufferSize(kLongestRequest);
        const QPointer<QLocalSocket> heard(client);
        connect(client, &QLocalSocket::readyRead, this, [this, heard] {
            if (!heard || !heard->canReadLine()) {
                if (heard && heard->bytesAvailable() >= kLongestRequest)
                    heard->abort();
                return;
            }
            const bool asked = heard->readLine() == kForward;
            if (asked)
                heard->write(kDone);
            heard->disconnectFromServer();
            if (asked)
                emit forwardAsked();
        });
    }
}

} // namespace quelmor
