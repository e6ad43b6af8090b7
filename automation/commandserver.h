#pragma once
// The local command socket: a TCP server on 127.0.0.1 that serves one request at a time.
// Every client that connects is taken at once and its bytes kept as they come; the first
// of them, in connection order, whose request is complete is served next: its request is
// handed over ("/ow..." to the /ow command, anything else to the command set), answered,
// and its connection closed.
//
// Any local process can drive the chart and end the program through it: it listens on the
// loop-back address only, and it refuses what a web page could send to 127.0.0.1 (an HTTP
// request). Clients that connect and say nothing never keep one that speaks waiting longer
// than their own time: a client whose request is not complete 5 s after it connected, or 1 s
// after while another client is connected, is cut (what it sent is read before it is judged),
// and no client is cut sooner. The number of clients held at once is bounded by the process's
// file limit; a client that connects at the bound waits in the system's queue, its request
// kept there, until a place comes free (a request served, a client gone or cut); when every
// place is held by clients that have begun a request not complete yet, a newcomer is refused.
// A client refused so, one that is cut for slowness, and every client while the program
// cannot serve (a box waits for the user, the program is ending) get an error line and the
// close.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace qor::automation {

// How one request is cut out of what a client sends. Bytes are 8-bit characters.
class RequestFraming {
public:
    // A request is complete when what has arrived ends with ";" or a line end, or holds
    // 1,024 bytes; otherwise the server waits for more (up to a silence, see below).
    static bool complete(const QByteArray &received);
    // A first line "WORD target HTTP/1.x", or a "Host:" line: a browser's request.
    static bool looksLikeHttp(const QByteArray &received);
    // The request text handed on: the first 1,024 characters (Windows-1252), padded with
    // blanks to exactly 1,024.
    static QString requestText(const QByteArray &received);
};

// The error lines of the server itself (the command set has its own).
inline const QByteArray kBusyReply = QByteArrayLiteral("Error;Busy, try again later.\r\n");
inline const QByteArray kTooSlowReply = QByteArrayLiteral("Error;Request not complete in time.\r\n");

struct CommandServerHandlers {
    // A text beginning "/ow": no reply.
    std::function<void(const QString &request)> owCommand;
    // Any other text: the reply (ends with CR LF); quit set when the program is to end.
    std::function<QString(const QString &request, bool &quit)> tcpCommands;
    // Runs after the connection has closed when a request asked to quit.
    std::function<void()> quit;
    // True while a request is being served (boxes raised meanwhile must not wait on a
    // person), false when it is over.
    std::function<void(bool serving)> serving;
    // True while the program cannot take a request (a box waits for the user, the program
    // is ending): every request is then answered with kBusyReply and nothing runs.
    std::function<bool()> busy;
};

class CommandServer : public QObject {
    Q_OBJECT
public:
    explicit CommandServer(CommandServerHandlers handlers, QObject *parent = nullptr);
    ~CommandServer() override;

    // Listens on 127.0.0.1:port. A failure (port taken) is silent: false, no socket. A
    // server already listening keeps listening.
    bool open(std::uint16_t port);
    bool isListening() const;
    std::uint16_t port() const { return m_port; }

    // Time limits, milliseconds (tests shorten them).
    int requestDeadlineMs = 5000; // from the connection to a complete request, alone
    int crowdedDeadlineMs = 1000; // the same while another client is connected
    int silenceMs = 200;          // a pause that ends an incomplete request
    // Clients held at once: half the descriptors the process may open (the rest stay for
    // the program's files).
    int maxClients = DefaultMaxClients();
    static int DefaultMaxClients();

    // Requests served, clients cut (slow, silent, HTTP) and refused (queue full, busy).
    int served = 0;
    int dropped = 0;
    int refused = 0;

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        QElapsedTimer lastArrival;
        QElapsedTimer connected;
        bool ended = false; // the client closed its side
        // A whole request, or what came before a pause or the client's close.
        bool ready(int silenceMs) const;
    };

    void onNewConnection();
    void takeConnections();
    void onAcceptError();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void step();
    void serve(std::deque<Client>::iterator which);
    bool everyPlaceHeldByABegunRequest() const;
    void cut(std::deque<Client>::iterator which, const QByteArray &reply, bool abort);
    void closeClient(QTcpSocket *socket, const QByteArray &reply, bool abort);
    Client *find(QTcpSocket *socket);
    void scheduleStep();

    CommandServerHandlers m_handlers;
    QTcpServer *m_server = nullptr;
    std::deque<Client> m_clients; // in connection order
    QTimer m_tick;
    bool m_acceptPaused = false; // the process ran out of descriptors
    bool m_refusedOne = false;   // a newcomer was refused at the bound since the last step
    std::uint16_t m_port = 0;
    bool m_handling = false;
    bool m_stepScheduled = false;
};

} // namespace qor::automation
