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
    // Connections the program has no place for wait in the system's queue, not in the
    // program: one accepted connection at most waits for a place, holding a descriptor, and
    // the queue is long enough that a burst of clients does not have its connections
    // refused and tried again by the system seconds later.
    m_server->setMaxPendingConnections(1);
    m_server->setListenBacklogSize(1024);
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

// True when every client held has begun a request that is not complete yet (clients that send
// byte by byte): no place comes free by a serve before one of them is through or cut.
bool CommandServer::everyPlaceHeldByABegunRequest() const
{
    return std::all_of(m_clients.begin(), m_clients.end(),
                       [this](const Client &c) { return !c.received.isEmpty() && !c.ready(silenceMs); });
}

void CommandServer::onNewConnection()
{
    takeConnections();
}

// Takes the connections the server has accepted while there is room. At the bound a newcomer
// waits in the system's queue, where what it sends is kept, until a place comes free: a
// request served, a client that left, or one whose time is up. No client is cut before its
// time to make room: one that has just connected may not have sent yet, or its bytes may not
// have been read yet, and a crowd of clients that connect again as soon as they are cut would
// otherwise cut every newcomer before it could speak. Only when every place is held by a
// begun request that is not complete is a newcomer refused, one between two steps, so that
// a crowd that connects again at once cannot keep the server in this loop.
void CommandServer::takeConnections()
{
    while (m_server->hasPendingConnections()) {
        if (static_cast<int>(m_clients.size()) >= maxClients) {
            if (m_refusedOne || !everyPlaceHeldByABegunRequest())
                break;
            m_refusedOne = true;
            ++refused;
            closeClient(m_server->nextPendingConnection(), kBusyReply, false);
            continue;
        }
        QTcpSocket *socket = m_server->nextPendingConnection();
        Client c;
        c.socket = socket;
        c.lastArrival.start();
        c.connected.start();
        // A client that waited in the queue may have sent its request, or left, meanwhile.
        c.ended = socket->state() != QAbstractSocket::ConnectedState;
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
// accepting resumes at the next step, once a client has gone.
void CommandServer::onAcceptError()
{
    if (m_server->serverError() != QAbstractSocket::SocketResourceError)
        return;
    m_acceptPaused = true;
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

// Cuts the clients whose time is up, takes waiting connections into the places that came
// free, then serves the first client, in connection order, whose request is complete.
void CommandServer::step()
{
    if (m_handling)
        return;
    if (m_acceptPaused) {
        m_acceptPaused = false;
        m_server->resumeAccepting();
    }
    // One more newcomer may be refused at the bound (see takeConnections).
    m_refusedOne = false;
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
    // A client whose request is not complete in its time is cut; what it sent is read
    // first (its bytes may have come while the program was busy). A client that is slow
    // to send, or sends nothing, holds nobody: the others are served meanwhile.
    const int limit = m_clients.size() > 1 ? crowdedDeadlineMs : requestDeadlineMs;
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (it->connected.elapsed() < limit || it->ready(silenceMs)) {
            ++it;
            continue;
        }
        if (it->socket)
            it->socket->waitForReadyRead(0);
        if (it->ready(silenceMs)) {
            ++it;
            continue;
        }
        ++dropped;
        QTcpSocket *socket = it->socket;
        it = m_clients.erase(it);
        closeClient(socket, kTooSlowReply, false);
    }
    takeConnections();
    // One request at a time, the first complete one.
    auto ready = std::find_if(m_clients.begin(), m_clients.end(), [this](const Client &c) { return c.ready(silenceMs); });
    if (ready != m_clients.end()) {
        serve(ready);
        return; // the next step is scheduled by serve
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
