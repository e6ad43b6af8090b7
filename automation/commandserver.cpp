#include "automation/commandserver.h"

#include "automation/tcpcommands.h"
#include "core/textcodec.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace qor::automation {

bool RequestFraming::complete(const QByteArray &received)
{
    if (received.size() >= kRequestLength)
        return true;
    if (received.isEmpty())
        return false;
    const char last = received.back();
    return last == ';' || last == '\n' || last == '\r';
}

bool RequestFraming::looksLikeHttp(const QByteArray &received)
{
    static const QRegularExpression requestLine(QStringLiteral("^[A-Z]+ \\S+ HTTP/1\\.[0-9]"));
    static const QRegularExpression hostLine(QStringLiteral("(^|[\\r\\n])host:"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(received);
    return requestLine.match(text).hasMatch() || hostLine.match(text).hasMatch();
}

QString RequestFraming::requestText(const QByteArray &received)
{
    QString text = core::decodeWindows1252(received.left(kRequestLength));
    if (text.size() < kRequestLength)
        text += QString(kRequestLength - text.size(), QLatin1Char(' '));
    return text;
}

CommandServer::CommandServer(CommandServerHandlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers)), m_server(new QTcpServer(this))
{
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QTcpServer::newConnection, this, &CommandServer::onNewConnection);
    m_silence.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &CommandServer::onSilence);
    connect(&m_deadline, &QTimer::timeout, this, &CommandServer::onDeadline);
}

CommandServer::~CommandServer()
{
    if (m_client)
        m_client->abort();
}

bool CommandServer::open(std::uint16_t port)
{
    if (m_server->isListening())
        return true;
    if (port != 0)
        m_port = port;
    if (m_port == 0)
        return false;
    return m_server->listen(QHostAddress::LocalHost, m_port);
}

bool CommandServer::isListening() const
{
    return m_server->isListening();
}

void CommandServer::onNewConnection()
{
    QTcpSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    // One client at a time: while this one is served nobody else can connect.
    m_server->close();
    while (QTcpSocket *other = m_server->nextPendingConnection())
        other->abort();
    if (m_client) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_client = socket;
    m_received.clear();
    connect(socket, &QTcpSocket::readyRead, this, &CommandServer::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &CommandServer::onDisconnected);
    m_deadline.start(requestDeadlineMs);
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

void CommandServer::onReadyRead()
{
    if (!m_client || m_handling)
        return;
    m_received += m_client->readAll();
    if (RequestFraming::looksLikeHttp(m_received)) {
        ++dropped;
        finish(true);
        return;
    }
    if (RequestFraming::complete(m_received)) {
        handle();
        return;
    }
    m_silence.start(silenceMs);
}

void CommandServer::onSilence()
{
    if (m_client && !m_handling && !m_received.isEmpty())
        handle();
}

void CommandServer::onDeadline()
{
    if (!m_client || m_handling)
        return;
    ++dropped;
    finish(true);
}

void CommandServer::onDisconnected()
{
    if (m_handling)
        return;
    // A client that closed after sending part of a request: it is complete as it stands,
    // though nobody reads the reply.
    if (!m_received.isEmpty() && !RequestFraming::looksLikeHttp(m_received)) {
        handle();
        return;
    }
    ++dropped;
    finish(true);
}

void CommandServer::handle()
{
    m_silence.stop();
    m_deadline.stop();
    m_handling = true;
    const QString request = RequestFraming::requestText(m_received);
    QString reply;
    bool quit = false;
    if (m_handlers.serving)
        m_handlers.serving(true);
    if (request.startsWith(QLatin1String("/ow"))) {
        if (m_handlers.owCommand)
            m_handlers.owCommand(request);
    } else if (m_handlers.tcpCommands) {
        reply = m_handlers.tcpCommands(request, quit);
    }
    if (m_handlers.serving)
        m_handlers.serving(false);
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState && !reply.isEmpty()) {
        m_client->write(core::encodeWindows1252(reply));
        m_client->waitForBytesWritten(1000);
    }
    ++served;
    m_handling = false;
    finish(false);
    if (quit && m_handlers.quit)
        m_handlers.quit();
}

void CommandServer::finish(bool abort)
{
    m_silence.stop();
    m_deadline.stop();
    m_received.clear();
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    // Listening again before the close: a client that reconnects as soon as it sees the
    // close must not find the port shut.
    open(0);
    if (socket) {
        socket->disconnect(this);
        if (abort)
            socket->abort();
        else
            socket->disconnectFromHost();
        socket->deleteLater();
    }
}

} // namespace qor::automation
