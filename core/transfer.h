#pragma once
// One transfer layer for element downloads: HTTP, HTTPS and anonymous or named FTP through
// libcurl, with a whole-transfer limit, connection and stall time-outs, cancellation and
// progress. The body goes to a temporary file beside the target, renamed over it only when
// the transfer is complete: status 200 (HTTP) or 226 (FTP), and as many bytes as announced.
#include <QByteArray>
#include <QList>
#include <QString>

#include "core/fileio.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace qor::core {

class ParamStore;

struct TransferRequest {
    // Every transfer names the class of its target (core/fileio.h).
    explicit TransferRequest(Durability d) : durability(d) {}
    Durability durability;  // Kept: flushed to the disk before its rename
    QString url;            // the scheme (any case) decides: http, https or ftp
    QString user;           // FTP only; empty: anonymous
    QString password;
    QString target;         // the file to fill (vur.aci, vur.acu)
    int limitSeconds = 60;  // the whole transfer
    int connectSeconds = 20;
    int stallSeconds = 30;  // less than one byte during this time ends the transfer
    QString proxy;          // "host:port"; empty: the program's proxy (SetTransferProxy)
    QByteArray postData;    // HTTP: sent by POST as a form body when not empty
    std::int64_t maxBytes = 0; // a longer reply ends the transfer as Failed; 0: no cap
};

enum class TransferState {
    Complete,  // target written
    BadStatus, // the server answered with another status (status holds it, error its
               // reason phrase: the server's, else the standard one)
    Failed,    // connection or protocol failure (error says it in French, code holds libcurl's)
    TimedOut,  // limit, connection or stall time-out
    Cancelled,
    Truncated, // fewer bytes than announced
    FileError, // the target could not be written
    BadUrl,
};

struct TransferResult {
    TransferState state = TransferState::Failed;
    long status = 0;
    std::int64_t bytes = 0;
    QString error; // in French; a failure of the library carries its code (TransferErrorText)
    int code = 0;  // libcurl's result code of a failed transfer, 0 when it did not fail there
};

// What a failure of libcurl (its result code) means, in French, with the code kept for whoever
// looks further: "Le serveur a fermé la connexion sans rien répondre (erreur libcurl 52)".
QString TransferErrorText(int curlCode);

// The stages of a transfer as its legends name them, in the order they come: the name looked
// up, the connection made, the request sent, the reply received, the connection closed.
enum class TransferStage {
    Resolving = 1,
    Resolved,
    Connecting,
    Connected,
    Requesting,
    RequestSent,
    Receiving,
    ResponseReceived,
    Closing,
    Closed,
};

// True when `url` is an address the transfer takes: http, https or ftp (any case) with a
// server's name. TransferToFile refuses any other (BadUrl) before anything is sent or written,
// its error saying in French that the address is not valid and naming it.
bool IsTransferAddress(const QString &url);

// Runs the transfer on the calling thread (run it on a worker thread for a window). cancel,
// when given, is polled during the transfer; progress receives the bytes received so far;
// stage receives each stage as the transfer reaches it, in order, each once (a stage the
// transfer passes without a sign of its own, such as the name of a reused connection, is
// given just before the next one).
TransferResult TransferToFile(const TransferRequest &request, const std::atomic<bool> *cancel = nullptr,
                              const std::function<void(std::int64_t bytes)> &progress = {},
                              const std::function<void(TransferStage)> &stage = {});

// The program's proxy for every transfer whose request names none: "host:port", empty for a
// direct connection. Set at start-up and whenever the system options are closed.
void SetTransferProxy(const QString &proxy);
QString TransferProxy();
// The proxy the settings ask for: Proxy_address ":" Proxy_port when Proxy_ok is 1, else
// empty. The texts are taken as typed (trimmed); an empty address gives no proxy.
QString ProxyFromSettings(const ParamStore &params);

// The status line that one header line of a reply is, as libcurl hands it over: an HTTP status
// line ("HTTP/1.1 404 Not Found") or an FTP reply ("550 No such file"), without its line end;
// empty for any other line, and for a line that starts with white space (the continuation of
// a folded header or of a multi-line FTP reply).
QByteArray StatusLineOf(const QByteArray &headerLine);
// The reason phrase the server gave with `status` in the last of its status lines that carries
// that code, else the standard one (RFC 9110, section 15; HTTP/2 sends none); empty when
// neither is known.
QString ReasonOf(const QList<QByteArray> &statusLines, long status);

// "12 Ko": a size in kilobytes (1024 bytes), rounded down, as the transfer legends show it.
QString KiloBytesText(std::int64_t bytes);

} // namespace qor::core
