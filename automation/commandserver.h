#pragma once
// The local command socket: a TCP server on 127.0.0.1 that serves one client at a time.
// It stops listening while it serves, so that a second client is refused, reads one
// request, hands it over ("/ow..." to the /ow command, anything else to the command set),
// sends the reply, closes the connection and listens again.
//
// Any local process can drive the chart and end the program through it: it listens on the
// loop-back address only, and it refuses what a web page could send to 127.0.0.1 (an HTTP
// request). A client never holds the server: a request not complete 5 s after the
// connection is dropped without a reply.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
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
    int requestDeadlineMs = 5000; // from the connection to a complete request
    int silenceMs = 200;          // a pause that ends an incomplete request

    // Requests served and connections dropped (for tests and diagnostics).
    int served = 0;
    int dropped = 0;

private:
    void onNewConnection();
    void onReadyRead();
    void onSilence();
    void onDeadline();
    void onDisconnected();
    void handle();
    void finish(bool abort);

    CommandServerHandlers m_handlers;
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    QByteArray m_received;
    QTimer m_silence;
    QTimer m_deadline;
    std::uint16_t m_port = 0;
    bool m_handling = false;
};

} // namespace qor::automation
