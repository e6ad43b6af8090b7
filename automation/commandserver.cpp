#include "automation/commandserver.h"

#include "automation/tcpcommands.h"
#include "core/textcodec.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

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
    connect(m_server, &QTcpServer::newConnection, this, &CommandServer::onNewConnection);
    // The limits are checked every 50 ms while clients are connected.
    m_tick.setInterval(50);
    connect(&m_tick, &QTimer::timeout, this, &CommandServer::step);
}

CommandServer::~CommandServer()
{
    for (const std::deque<Client> *list : {&m_clients, &m_apart})
        for (const Client &c : *list)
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
    for (std::deque<Client> *list : {&m_clients, &m_apart})
        for (Client &c : *list)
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
        if (!reply.isEmpty()) {
            socket->write(reply);
            socket->flush(); // a line this short goes out at once: nothing waits
        }
        socket->disconnectFromHost();
    } else {
        socket->abort();
    }
    socket->deleteLater();
}

void CommandServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // One client has its turn and a few wait; more wait apart until they speak (see
        // stepApart); beyond that a client is told so and closed, rather than left to time
        // out against a closed port.
        const bool full = static_cast<int>(m_clients.size()) > maxWaiting;
        if (full && static_cast<int>(m_apart.size()) >= maxWaiting) {
            ++refused;
            closeClient(socket, kBusyReply, false);
            continue;
        }
        Client c;
        c.socket = socket;
        c.lastArrival.start();
        c.connected.start();
        (full ? m_apart : m_clients).push_back(std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        if (!full && m_clients.size() == 1)
            startTurn();
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
    if (!m_tick.isActive())
        m_tick.start();
}

void CommandServer::startTurn()
{
    m_turn.start();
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

void CommandServer::cutFront(const QByteArray &reply, bool abort)
{
    Client c = std::move(m_clients.front());
    m_clients.pop_front();
    closeClient(c.socket, reply, abort);
    if (!m_clients.empty())
        startTurn();
}

// The clients apart: one whose request is complete joins the queue when it has room, else
// takes the place of the longest-waiting client that has sent nothing for silentPlaceMs,
// else is told "Busy"; one silent for the crowded deadline is told "Busy"; HTTP requests and
// clients that left go at once.
void CommandServer::stepApart()
{
    for (auto it = m_apart.begin(); it != m_apart.end();) {
        const bool http = RequestFraming::looksLikeHttp(it->received);
        if (http || (it->ended && it->received.isEmpty())) {
            ++dropped;
            QTcpSocket *socket = it->socket;
            it = m_apart.erase(it);
            closeClient(socket, QByteArray(), true);
            continue;
        }
        const bool spoke = RequestFraming::complete(it->received) || it->ended
                           || (!it->received.isEmpty() && it->lastArrival.elapsed() >= silenceMs);
        if (!spoke) {
            if (it->received.isEmpty() && it->connected.elapsed() >= crowdedDeadlineMs) {
                ++refused;
                QTcpSocket *socket = it->socket;
                it = m_apart.erase(it);
                closeClient(socket, kBusyReply, false);
            } else {
                ++it;
            }
            continue;
        }
        bool room = static_cast<int>(m_clients.size()) <= maxWaiting;
        if (!room) {
            // The longest-waiting silent client behind the one whose turn it is (whose own
            // deadline already runs).
            auto silent = std::find_if(m_clients.begin() + 1, m_clients.end(), [this](const Client &c) {
                return c.received.isEmpty() && c.connected.elapsed() >= silentPlaceMs;
            });
            if (silent != m_clients.end()) {
                ++dropped;
                QTcpSocket *socket = silent->socket;
                m_clients.erase(silent);
                closeClient(socket, kTooSlowReply, false);
                room = true;
            }
        }
        Client c = std::move(*it);
        it = m_apart.erase(it);
        if (room) {
            m_clients.push_back(std::move(c));
            if (m_clients.size() == 1)
                startTurn();
        } else {
            ++refused;
            closeClient(c.socket, kBusyReply, false);
        }
    }
}

// Serves the first client, in arrival order, whose request is complete; then cuts the
// client whose turn it is when it takes too long, and any waiting client idle past the
// request deadline.
void CommandServer::step()
{
    if (m_handling)
        return;
    stepApart();
    while (!m_clients.empty()) {
        // HTTP requests and clients that left without a word go at once, wherever they wait.
        bool removed = false;
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            const bool http = RequestFraming::looksLikeHttp(it->received);
            if (http || (it->ended && it->received.isEmpty())) {
                ++dropped;
                const bool front = it == m_clients.begin();
                QTcpSocket *socket = it->socket;
                m_clients.erase(it);
                closeClient(socket, QByteArray(), true);
                if (front && !m_clients.empty())
                    startTurn();
                removed = true;
                break;
            }
        }
        if (removed)
            continue;
        // One request at a time, the first complete one: a client that is slow to send
        // does not hold the ones behind it.
        auto ready = std::find_if(m_clients.begin(), m_clients.end(), [this](const Client &c) {
            return RequestFraming::complete(c.received) || (c.ended && !c.received.isEmpty())
                   || (!c.received.isEmpty() && c.lastArrival.elapsed() >= silenceMs);
        });
        if (ready != m_clients.end()) {
            serve(ready);
            continue;
        }
        const bool crowded = m_clients.size() > 1;
        if (m_turn.elapsed() >= (crowded ? crowdedDeadlineMs : requestDeadlineMs)) {
            ++dropped;
            cutFront(kTooSlowReply, false);
            continue;
        }
        // A waiting client that has sent nothing complete for the whole request deadline.
        auto idle = std::find_if(m_clients.begin() + 1, m_clients.end(),
                                 [this](const Client &c) { return c.connected.elapsed() >= requestDeadlineMs; });
        if (idle != m_clients.end()) {
            ++dropped;
            QTcpSocket *socket = idle->socket;
            m_clients.erase(idle);
            closeClient(socket, kTooSlowReply, false);
            continue;
        }
        break;
    }
    if (m_clients.empty() && m_apart.empty())
        m_tick.stop();
}

void CommandServer::serve(std::deque<Client>::iterator which)
{
    const bool front = which == m_clients.begin();
    Client c = std::move(*which);
    m_clients.erase(which);
    if (front && !m_clients.empty())
        startTurn();
    if (m_handlers.busy && m_handlers.busy()) {
        ++refused;
        closeClient(c.socket, kBusyReply, false);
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
        c.socket->waitForBytesWritten(1000);
    }
    closeClient(c.socket, QByteArray(), false);
    // The time spent serving is nobody's delay: the client whose turn it is starts afresh.
    if (!m_clients.empty())
        startTurn();
    if (quit && m_handlers.quit)
        m_handlers.quit();
    if (!m_clients.empty())
        scheduleStep();
}

} // namespace qor::automation
