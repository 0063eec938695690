#include "net/HostLookup.h"

#include "net/HttpError.h"
#include "net/TransferWait.h"

#include <QHostInfo>
#include <optional>

namespace quelmor {

namespace {

// Stops a lookup whose answer nobody waits for any more.
class LookupAbort
{
public:
    explicit LookupAbort(int id) : id_(id) {}
    ~LookupAbort() { QHostInfo::abortHostLookup(id_); }
    LookupAbort(const LookupAbort&) = delete;
    LookupAbort& operator=(const LookupAbort&) = delete;

private:
    int id_;
};

QString lookupName(const std::string& host)
{
    // An IPv6 literal stands in brackets in an address but not in a lookup.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return QString::fromLatin1(host.substr(1, host.size() - 2));
    return QString::fromLatin1(host);
}

} // namespace

QList<QHostAddress> lookUpHost(const std::string& host, TransferWait& wait)
{
    // An address needs no lookup; asking the resolver costs a round trip to its thread.
    if (const QHostAddress address(lookupName(host)); !address.isNull())
        return {address};

    std::optional<QHostInfo> result;
    // The answer is dropped once this context is gone, so it never reaches a
    // finished lookup's locals.
    QObject context;
    const int id = QHostInfo::lookupHost(lookupName(host), &context, [&](const QHostInfo& info) {
        result = info;
        wait.wake();
    });
    const LookupAbort abortOnExit(id);
    while (!result)
        wait.wait();
    if (result->error() != QHostInfo::NoError || result->addresses().isEmpty())
        throw HttpError("can't resolve hostname to IP address");
    return result->addresses();
}

} // namespace quelmor
