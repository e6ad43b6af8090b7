/*
 * Turns a host into at most two send addresses and tells whether a sender is among a list of them.
 * An address literal is answered within the call; a name goes through the given lookup or
 * QHostInfo, and both ways end in the same filter.
 */
#include "observatory/link/datagramtargets.h"

#include <QHostInfo>

namespace qor::observatory {

QList<QHostAddress> DatagramTargets(const QList<QHostAddress> &resolved)
{
    QList<QHostAddress> out;
    bool v4 = false, v6 = false;
    for (const QHostAddress &a : resolved) {
        bool mapped = false;
        const quint32 ip4 = a.toIPv4Address(&mapped);
        const QHostAddress address = mapped ? QHostAddress(ip4) : a;
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !v4) {
            v4 = true;
            out << address;
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol && !v6) {
            v6 = true;
            out << address;
        }
    }
    return out;
}

void ResolveDatagramTargets(const QString &host, QObject *context, const HostLookup &lookup,
                            const std::function<void(const QList<QHostAddress> &)> &send)
{
    const QString name = host.trimmed();
    if (name.isEmpty()) {
        send({});
        return;
    }
    const QHostAddress literal(name);
    if (!literal.isNull()) {
        send(DatagramTargets({literal}));
        return;
    }
    // send is captured by copy because the lookup may answer after this function has returned.
    auto done = [send](const QList<QHostAddress> &addresses) { send(DatagramTargets(addresses)); };
    if (lookup) {
        lookup(name, context, done);
        return;
    }
    QHostInfo::lookupHost(name, context, [done](const QHostInfo &info) { done(info.addresses()); });
}

bool IsDatagramTarget(const QHostAddress &sender, const QList<QHostAddress> &targets)
{
    for (const QHostAddress &t : targets)
        if (sender.isEqual(t, QHostAddress::TolerantConversion))
            return true;
    return false;
}

} // namespace qor::observatory
