#pragma once
// The local command socket: a TCP server on 127.0.0.1 that serves one request at a time.
// Clients that connect meanwhile wait in a short queue (their bytes are kept as they come);
// the first of them, in arrival order, whose request is complete is served next: its request
// is handed over ("/ow..." to the /ow command, anything else to the command set), answered,
// and its connection closed.
//
// Any local process can drive the chart and end the program through it: it listens on the
// loop-back address only, and it refuses what a web page could send to 127.0.0.1 (an HTTP
// request). A client never holds the server for long: the first client in the queue is cut
// when its request is not complete 5 s after its turn came, or 1 s after while another one
// waits; a client waiting behind it is cut 5 s after it connected. A silent client never
// holds the queue against one that speaks: a client that connects while the queue is full
// waits apart (for at most 1 s while it sends nothing); once its request is complete it
// takes the place of the longest-waiting client that has sent nothing for 2 s, and is told
// "Busy" when there is none. A client refused so, one that is cut for slowness, and every
// client while the program cannot serve (a box waits for the user, the program is ending)
// get an error line and the close.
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
    int requestDeadlineMs = 5000; // from the client's turn to a complete request, alone
    int crowdedDeadlineMs = 1000; // the same while another client waits
    int silenceMs = 200;          // a pause that ends an incomplete request
    // Clients that may wait behind the one whose turn it is; more wait apart (as many
    // again), beyond that they are refused.
    int maxWaiting = 8;
    // While the queue is full, a waiting client silent this long gives its place to a client
    // apart whose request is complete.
    int silentPlaceMs = 2000;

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
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void step();
    void serve(std::deque<Client>::iterator which);
    void cutFront(const QByteArray &reply, bool abort);
    void stepApart();
    void startTurn();
    void closeClient(QTcpSocket *socket, const QByteArray &reply, bool abort);
    Client *find(QTcpSocket *socket);
    void scheduleStep();

    CommandServerHandlers m_handlers;
    QTcpServer *m_server = nullptr;
    std::deque<Client> m_clients; // the front one has its turn
    std::deque<Client> m_apart;   // connected while the queue was full
    QElapsedTimer m_turn;         // since the front client's turn came
    QTimer m_tick;
    std::uint16_t m_port = 0;
    bool m_handling = false;
    bool m_stepScheduled = false;
};

} // namespace qor::automation
