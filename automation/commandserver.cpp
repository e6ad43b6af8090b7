#include "automation/commandserver.h"

#include "automation/tcpcommands.h"
#include "core/textcodec.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <sys/resource.h>

namespace qor::automation {

namespace {
// Time a client is given to read the rest of its reply after the server has closed (ms).
constexpr int kFlushDeadlineMs = 30000;
} // namespace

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

int CommandServer::DefaultMaxClients()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 64;
    const rlim_t open = limit.rlim_cur == RLIM_INFINITY ? rlim_t(65536) : std::min<rlim_t>(limit.rlim_cur, 65536);
    return std::max(16, int(open / 2));
}

bool CommandServer::Client::ready(int silence) const
{
    return RequestFraming::complete(received) || (ended && !received.isEmpty())
           || (!received.isEmpty() && lastArrival.elapsed() >= silence);
}

CommandServer::CommandServer(CommandServerHandlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers)), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &CommandServer::onNewConnection);
    connect(m_server, &QTcpServer::acceptError, this, &CommandServer::onAcceptError);
    // The limits are checked every 50 ms while clients are connected.
    m_tick.setInterval(50);
    connect(&m_tick, &QTimer::timeout, this, &CommandServer::step);
}

CommandServer::~CommandServer()
{
    for (const Client &c : m_clients)
        if (c.socket)
            c.socket->abort();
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

CommandServer::Client *CommandServer::find(QTcpSocket *socket)
{
    for (Client &c : m_clients)
        if (c.socket == socket)
            return &c;
    return nullptr;
}

void CommandServer::closeClient(QTcpSocket *socket, const QByteArray &reply, bool abort)
{
    if (!socket)
        return;
    socket->disconnect(this);
    if (!abort && socket->state() == QAbstractSocket::ConnectedState) {
        if (!reply.isEmpty())
            socket->write(reply);
        socket->flush(); // what the kernel takes goes out at once: nothing waits
        // A reply larger than the kernel's buffers goes on as the client reads it; the
        // socket is let go once the close has gone through, or cut after kFlushDeadlineMs
        // for a client that never reads.
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(kFlushDeadlineMs, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            return;
        }
    } else {
        socket->abort();
    }
    socket->deleteLater();
}

void CommandServer::cut(std::deque<Client>::iterator which, const QByteArray &reply, bool abort)
{
    QTcpSocket *socket = which->socket;
    m_clients.erase(which);
    closeClient(socket, reply, abort);
}

// At the bound, the longest-connected client that has sent nothing gives its place; false
// when every client held has begun its request. In a burst of connections the event loop
// takes the new connections before the bytes their clients sent: what waits for a client is
// read before it is judged silent.
bool CommandServer::makeRoom()
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (!it->received.isEmpty() || !it->socket)
            continue;
        QTcpSocket *socket = it->socket;
        if (socket->bytesAvailable() == 0)
            socket->waitForReadyRead(0);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
        if (!it->received.isEmpty())
            continue;
        ++dropped;
        cut(it, kTooSlowReply, false);
        return true;
    }
    return false;
}

void CommandServer::onNewConnection()
{
    takeConnections();
}

// Takes the connections the server has accepted: every one while there is room; at the bound
// one only until the next step, which makes a client give way or is refused. A crowd of
// clients that connect again as soon as they are cut would otherwise feed the server's accept
// loop without end, and the requests already read would never be served; the others wait in
// the server's queue (which stops accepting when it is full) for the next step.
void CommandServer::takeConnections()
{
    while (m_server->hasPendingConnections()) {
        const bool atBound = static_cast<int>(m_clients.size()) >= maxClients;
        if (atBound && m_gaveWay) {
            scheduleStep();
            break;
        }
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (atBound) {
            m_gaveWay = true;
            scheduleStep();
            if (!makeRoom()) {
                ++refused;
                closeClient(socket, kBusyReply, false);
                continue;
            }
        }
        Client c;
        c.socket = socket;
        c.lastArrival.start();
        c.connected.start();
        m_clients.push_back(std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
    if (!m_tick.isActive())
        m_tick.start();
}

// The process has no descriptor left for a new connection (the server stopped accepting):
// a silent client gives its place, and accepting resumes at the next tick.
void CommandServer::onAcceptError()
{
    if (m_server->serverError() != QAbstractSocket::SocketResourceError)
        return;
    m_acceptPaused = true;
    makeRoom();
    if (!m_tick.isActive())
        m_tick.start();
}

void CommandServer::onReadyRead(QTcpSocket *socket)
{
    Client *c = find(socket);
    if (!c)
        return;
    // What comes past the request's length is never read; a waiting client cannot grow
    // its buffer beyond it.
    const qint64 room = kRequestLength + 1 - c->received.size();
    if (room > 0)
        c->received += socket->read(room);
    socket->readAll();
    c->lastArrival.start();
    if (!m_handling)
        scheduleStep();
}

void CommandServer::onDisconnected(QTcpSocket *socket)
{
    Client *c = find(socket);
    if (!c)
        return;
    if (socket->bytesAvailable() > 0 && c->received.size() <= kRequestLength)
        c->received += socket->read(kRequestLength + 1 - c->received.size());
    c->ended = true;
    if (!m_handling)
        scheduleStep();
}

void CommandServer::scheduleStep()
{
    if (m_stepScheduled)
        return;
    m_stepScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_stepScheduled = false;
        step();
    });
}

// Serves the first client, in connection order, whose request is complete; then cuts the
// clients whose time is up.
void CommandServer::step()
{
    if (m_handling)
        return;
    if (m_acceptPaused) {
        m_acceptPaused = false;
        m_server->resumeAccepting();
    }
    // One more newcomer at the bound may take a place (see takeConnections).
    m_gaveWay = false;
    takeConnections();
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        // HTTP requests and clients that left without a word go at once.
        if (RequestFraming::looksLikeHttp(it->received) || (it->ended && it->received.isEmpty())) {
            ++dropped;
            QTcpSocket *socket = it->socket;
            it = m_clients.erase(it);
            closeClient(socket, QByteArray(), true);
        } else {
            ++it;
        }
    }
    // One request at a time, the first complete one: a client that is slow to send, or
    // sends nothing, holds nobody.
    auto ready = std::find_if(m_clients.begin(), m_clients.end(), [this](const Client &c) { return c.ready(silenceMs); });
    if (ready != m_clients.end()) {
        serve(ready);
        return; // the next step is scheduled by serve
    }
    const int limit = m_clients.size() > 1 ? crowdedDeadlineMs : requestDeadlineMs;
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        // Bytes that came while the program was busy count before the client is judged.
        if (it->connected.elapsed() >= limit && it->socket)
            it->socket->waitForReadyRead(0);
        if (it->connected.elapsed() >= limit && !it->ready(silenceMs)) {
            ++dropped;
            QTcpSocket *socket = it->socket;
            it = m_clients.erase(it);
            closeClient(socket, kTooSlowReply, false);
        } else {
            ++it;
        }
    }
    if (m_clients.empty())
        m_tick.stop();
}

void CommandServer::serve(std::deque<Client>::iterator which)
{
    Client c = std::move(*which);
    m_clients.erase(which);
    if (m_handlers.busy && m_handlers.busy()) {
        ++refused;
        closeClient(c.socket, kBusyReply, false);
        scheduleStep();
        return;
    }
    m_handling = true;
    const QString request = RequestFraming::requestText(c.received);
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
    ++served;
    m_handling = false;
    if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState && !reply.isEmpty()) {
        c.socket->write(core::encodeWindows1252(reply));
    }
    closeClient(c.socket, QByteArray(), false);
    if (quit && m_handlers.quit)
        m_handlers.quit();
    if (!m_clients.empty())
        scheduleStep();
}

} // namespace qor::automation
