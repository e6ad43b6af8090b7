/*
 * Fetches http and https addresses in two separate ways. HttpDownloadToFile runs libcurl on the
 * calling thread, with writeBody passing each block to a SaveFile that is committed only after a
 * complete transfer with status 200. RestClient uses Qt's network manager: RestGet marks its
 * control busy, starts the request and waits until the finished handler sets done in the same
 * Control or the deadline passes, then frees the control.
 */
#include "core/http.h"

#include "core/scriptrunnerwaits.h"

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include "core/fileio.h"
#include "core/transfer.h"
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace qor::core {

namespace {

constexpr int kRestMaxCharacters = 1024;

void initialiseCurlOnce()
{
    // Callers on several threads may meet here; the later ones wait until the first has finished
    // the initialisation.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct WriteTarget {
    core::SaveFile *file = nullptr;
    bool failed = false;
};

// curl calls this for each block of the body; a return value other than the block's length ends
// the transfer.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *target = static_cast<WriteTarget *>(user);
    const size_t bytes = size * count;
    if (target->file->write(data, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
        target->failed = true;
        return 0; // makes curl stop with a write error
    }
    return bytes;
}

bool isHttpUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

} // namespace

bool HttpDownloadToFile(const QString &url, const QString &path, Durability durability,
                        const HttpDownloadOptions &options, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (error)
        error->clear();
    if (!isHttpUrl(QUrl(url)))
        return fail(QStringLiteral("URL non prise en charge : ") + url);

    core::SaveFile file(path, durability);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    initialiseCurlOnce();
    CURL *curl = curl_easy_init();
    if (!curl)
        return fail(QStringLiteral("libcurl indisponible"));

    const QByteArray urlBytes = url.toUtf8();
    WriteTarget target{&file, false};
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));
    // With the next line: under 1 byte per second for stallTimeoutSeconds ends the transfer, while
    // a slow download that keeps moving has no total limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Qor");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // Tested before result, because a refused block also makes curl report an error, and the
    // file's own text names the cause.
    if (target.failed) {
        file.cancelWriting();
        return fail(file.errorString());
    }
    if (result != CURLE_OK) {
        file.cancelWriting();
        return fail(TransferErrorText(int(result)));
    }
    // curl treats a 404 as a success, so its page has already gone into the file and is dropped
    // here.
    if (status != 200) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

RestClient::RestClient(QObject *parent) : QObject(parent)
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

RestClient::~RestClient() = default;

bool RestClient::RestBusy(std::int16_t control) const
{
    // The range test must come first: controls 1 and 2 read entries 0 and 1, and a 0 or 3 must not
    // reach the array.
    return control >= 1 && control <= 2 && m_controls[static_cast<std::size_t>(control - 1)].busy;
}

QString RestClient::RestGet(std::int16_t control, const QString &url, std::int32_t timeoutSeconds)
{
    if (control < 1 || control > 2)
        return QString();
    Control &state = m_controls[static_cast<std::size_t>(control - 1)];
    if (state.busy)
        return QString();
    const QUrl target(url);
    if (!isHttpUrl(target))
        return QString();

    QNetworkRequest request(target);
    if (timeoutSeconds > 0)
        request.setTransferTimeout(timeoutSeconds * 1000);
    // Set before events can run, so a nested call on this control returns at once.
    state = Control{true, false, false};
    QPointer<QNetworkReply> reply = m_network.get(request);
    // A complete response counts whatever its HTTP status; only a transport failure
    // (no status at all) is an error.
    connect(reply, &QNetworkReply::finished, this, [&state, reply] {
        if (!reply)
            return;
        state.done = true;
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            state.error = true;
    });

    // A time-out of 5 waits up to 6,000 ms against 5,000 in the request, so a silent server
    // normally ends through Qt's time-out first. Zero or less sets no request time-out and waits
    // 1,000 ms.
    const qint64 waitMs = (static_cast<qint64>(std::max(timeoutSeconds, 0)) + 1) * 1000;
    WaitUntil(QDeadlineTimer(waitMs), [&state] { return state.done || state.error; },
              WaitMode::ProcessEvents, 10);

    QString text;
    if (reply && state.done && !state.error) {
        // Decoded before it is cut, so the limit cannot split a UTF-8 sequence.
        text = QString::fromUtf8(reply->readAll()).left(kRestMaxCharacters);
    } else if (reply) {
        // abort emits finished at once; disconnecting first keeps the handler from changing the
        // Control.
        reply->disconnect(this);
        reply->abort();
    }
    if (reply)
        reply->deleteLater();
    state.busy = false;
    return text;
}

} // namespace qor::core
