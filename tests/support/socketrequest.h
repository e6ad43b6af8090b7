#pragma once
// One request to the program's command socket on 127.0.0.1 from a client of its own, which
// reads the whole reply until the server closes or stays silent for 3 s. Blocking: run it in
// another thread while the server's event loop runs in the test's.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <cstdint>

namespace qor::test {

inline QByteArray SocketRequest(std::uint16_t port, const QByteArray &text)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(2000))
        return "no connection";
    s.write(text);
    s.waitForBytesWritten(1000);
    QByteArray reply;
    while (s.waitForReadyRead(3000))
        reply += s.readAll();
    return reply + s.readAll();
}

} // namespace qor::test
