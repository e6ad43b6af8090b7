#pragma once
// HTTP GET helpers for the few places that fetch a resource without a window of their own:
// HttpDownloadToFile saves a whole response body to a file (it holds the calling thread for
// the transfer), RestGet returns the beginning of a short text response within a time-out
// while the window's events keep running.
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include "core/fileio.h"

#include <array>
#include <cstdint>

class QNetworkReply;

namespace qor::core {

struct HttpDownloadOptions {
    // Time allowed to reach the server.
    int connectTimeoutSeconds = 20;
    // The transfer is abandoned when less than one byte arrives during this time, so a
    // server that accepts the connection and never answers cannot hold the program.
    int stallTimeoutSeconds = 30;
};

// GET `url` (http or https; redirects followed) and, when the server answers with
// status 200, write the body to `path` (written to a temporary file in the same folder,
// then renamed over the old file). Any other status, a failed connection, a time-out or a
// file that cannot be written returns false and leaves an existing file untouched;
// `error` (when given) then describes a transport or file failure (empty for a status other
// than 200).
bool HttpDownloadToFile(const QString &url, const QString &path, Durability durability,
                        const HttpDownloadOptions &options = {}, QString *error = nullptr);

// Two independent request channels ("controls" 1 and 2): the public-address lookup uses 1,
// the IP power-switch client 2. Each serves one request at a time.
class RestClient : public QObject {
public:
    explicit RestClient(QObject *parent = nullptr);
    ~RestClient() override;

    // GET `url` on channel `control` and wait, letting window events run, for at most the
    // time-out plus one second. Returns at most the first 1,024 characters of the response
    // body (UTF-8), whatever its HTTP status, or an empty text: on time-out, on a transport
    // error, for a control other than 1 or 2, for a URL that is not http or https, and at once
    // when the control still serves an earlier request (which goes on undisturbed).
    QString RestGet(std::int16_t control, const QString &url, std::int32_t timeoutSeconds);

    // True while a RestGet uses the control (1 or 2).
    bool RestBusy(std::int16_t control) const;

private:
    struct Control {
        bool busy = false;
        bool done = false;
        bool error = false;
    };
    QNetworkAccessManager m_network;
    std::array<Control, 2> m_controls;
};

} // namespace qor::core
