#pragma once
// Where a UDP datagram for a peer named by the user goes. The temperature server is named by
// an address or a DNS name; a name may resolve to IPv4 and IPv6 addresses in either order
// (Debian's /etc/hosts gives "localhost" as ::1 before 127.0.0.1), and the server may listen
// on one family only. A datagram has no connection that could fail over to the next address
// as a TCP connection does, so it goes to the first address of each family: the peer is
// reached whichever family it listens on, and a name with many addresses of one family is
// not flooded.
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace qor::observatory {

// Looks up a host name without holding the window thread; `done` receives its addresses in
// the resolver's order (empty when it has none) unless `context` is gone by then.
using HostLookup = std::function<void(const QString &host, QObject *context,
                                      std::function<void(const QList<QHostAddress> &)> done)>;

// The first IPv4 and the first IPv6 address of `resolved`, in the resolver's order. An
// IPv4-mapped IPv6 address counts as its IPv4 address.
QList<QHostAddress> DatagramTargets(const QList<QHostAddress> &resolved);

// Calls `send` with the datagram targets of `host`: at once for an address, once the lookup
// (QHostInfo when `lookup` is empty) has answered for a name. An empty host, or a name without
// addresses, gives an empty list.
void ResolveDatagramTargets(const QString &host, QObject *context, const HostLookup &lookup,
                            const std::function<void(const QList<QHostAddress> &)> &send);

// True when `sender` is one of `targets` (an IPv4-mapped sender equals its IPv4 address).
bool IsDatagramTarget(const QHostAddress &sender, const QList<QHostAddress> &targets);

} // namespace qor::observatory
