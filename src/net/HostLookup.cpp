// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HostLookup.h"

#include <QDeadlineTimer>
#include <chrono>
#include <map>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>

namespace quelmor {

namespace {

// As long as Qt's own host lookup keeps what it found.
constexpr std::chrono::seconds kKeepFound{60};

QString lookupName(const std::string& host)
{
    // An IPv6 literal stands in brackets in an address but not in a lookup.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return QString::fromLatin1(host.substr(1, host.size() - 2));
    return QString::fromLatin1(host);
}

struct Found
{
    QList<QHostAddress> addresses;
    QDeadlineTimer expiry;
};

// Only ever touched on the thread that runs the lookups' event loop.
std::map<std::string, Found>& foundHosts()
{
    static std::map<std::string, Found> hosts;
    return hosts;
}

QList<QHostAddress> resolve(const QByteArray& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    QList<QHostAddress> addresses;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &result) != 0)
        return addresses;
    for (const addrinfo* entry = result; entry; entry = entry->ai_next) {
        const QHostAddress address(entry->ai_addr);
        if (!address.isNull() && !addresses.contains(address))
            addresses.append(address);
    }
    ::freeaddrinfo(result);
    return addresses;
}

} // namespace

// What the resolver's thread shares with the lookup: whom to tell, while anyone listens.
struct HostLookup::Channel
{
    std::mutex mutex;
    HostLookup* receiver = nullptr;
};

HostLookup::HostLookup(std::string host, QObject* parent)
    : QObject(parent), host_(std::move(host)), channel_(std::make_shared<Channel>())
{
    channel_->receiver = this;
}

HostLookup::~HostLookup()
{
    // The resolver's thread may still run; from now on it tells no one.
    const std::lock_guard lock(channel_->mutex);
    channel_->receiver = nullptr;
}

void HostLookup::start()
{
    const QString name = lookupName(host_);
    // An address needs no lookup.
    if (const QHostAddress address(name); !address.isNull()) {
        QMetaObject::invokeMethod(
            this, [this, address] { deliver({address}); }, Qt::QueuedConnection);
        return;
    }
    auto& hosts = foundHosts();
    if (const auto known = hosts.find(host_); known != hosts.end()) {
        if (!known->second.expiry.hasExpired()) {
            QMetaObject::invokeMethod(
                this, [this, addresses = known->second.addresses] { deliver(addresses); },
                Qt::QueuedConnection);
            return;
        }
        hosts.erase(known);
    }

    try {
        std::thread([channel = channel_, name = name.toUtf8()] {
            const QList<QHostAddress> addresses = resolve(name);
            const std::lock_guard lock(channel->mutex);
            if (HostLookup* receiver = channel->receiver)
                QMetaObject::invokeMethod(
                    receiver, [receiver, addresses] { receiver->deliver(addresses); },
                    Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the lookup fails as if the host had none.
        QMetaObject::invokeMethod(this, &HostLookup::failed, Qt::QueuedConnection);
    }
}

void HostLookup::deliver(const QList<QHostAddress>& addresses)
{
    if (addresses.isEmpty()) {
        emit failed();
        return;
    }
    if (QHostAddress(lookupName(host_)).isNull())
        foundHosts()[host_] = {addresses, QDeadlineTimer(kKeepFound)};
    emit found(addresses);
}

} // namespace quelmor
