#pragma once
// A TCP server of 127.0.0.1 that takes every connection and never says a word: a peer that is
// there but speaks no protocol (a client waits for a greeting or a description that never
// comes). The connections stay open as long as the server lives.
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace qor::test {

class MuteServer {
public:
    MuteServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            return;
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *c = m_server.nextPendingConnection())
                m_kept << c;
        });
        port = int(m_server.serverPort());
    }
    MuteServer(const MuteServer &) = delete;
    MuteServer &operator=(const MuteServer &) = delete;
    int port = 0; // 0: could not listen

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_kept; // children of the server
};

} // namespace qor::test
