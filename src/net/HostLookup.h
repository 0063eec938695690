// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <memory>
#include <string>

namespace quelmor {

// The addresses of a host. The system's resolver blocks, sometimes for half a
// minute, so it runs on a thread of its own that nothing ever waits for:
// destroying the lookup drops its answer, and a program that ends meanwhile
// ends at once. Addresses found are kept for a while, as the resolver's
// callers usually do, so a catalogue of many logos looks its host up once.
class HostLookup : public QObject
{
    Q_OBJECT
public:
    // A host as an address writes it: an IPv6 literal in brackets.
    explicit HostLookup(std::string host, QObject* parent = nullptr);
    ~HostLookup() override;
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // found() or failed() follows, always from the event loop.
    void start();

signals:
    void found(const QList<QHostAddress>& addresses);
    void failed();

private:
    struct Channel;

    void deliver(const QList<QHostAddress>& addresses);

    std::string host_;
    std::shared_ptr<Channel> channel_;
};

} // namespace quelmor
