/*
 * Fetches an http, https or ftp address into a file through libcurl, blocking until the transfer
 * has ended. TransferToFile checks the address, opens the target, sets up a handle and runs it;
 * the callbacks share one Sink, which gathers the byte count, the failure flags, the status lines
 * and the last stage told to the caller. The outcome is then judged in a fixed order: the sink's
 * flags, libcurl's code, the server's status, the announced length. Only a transfer that passes
 * them all commits the file. The program-wide proxy, used when a request names none, is guarded by
 * a mutex.
 */
#include "core/transfer.h"

#include "core/settings/paramstore.h"

#include "core/fileio.h"
#include "core/uitexts.h"
#include <QList>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <sys/socket.h>
#include <mutex>
#include <utility>

namespace qor::core {

namespace {

// State of one transfer, handed to the callbacks as their user pointer. TransferToFile fills it by
// position, so a field added or moved here must be matched there. The pointers are borrowed and
// must stay valid until the handle is cleaned up.
struct Sink {
    core::SaveFile *file = nullptr;
    // The file took fewer bytes than it was given; the reason is in the file's errorString.
    bool failed = false;
    // Bytes the file has accepted; a refused chunk is not counted.
    std::int64_t bytes = 0;
    const std::atomic<bool> *cancel = nullptr;
    const std::function<void(std::int64_t)> *progress = nullptr;
    // Zero or less means no limit.
    std::int64_t maxBytes = 0;
    bool tooLarge = false;
    QList<QByteArray> statusLines; // "HTTP/1.1 500 Internal Server Error", "550 No such file"
    const std::function<void(TransferStage)> *stage = nullptr;
    int reached = 0; // the last stage given
    // Gives every stage up to `s` not given yet, in order.
    void reach(TransferStage s)
    {
        // Stages are walked as consecutive integers, so their numbering must have no gaps. With
        // reached at 4, a call for stage 2 starts at 5 and gives nothing; this is how a redirect
        // that opens another socket does not repeat earlier stages. A stage that was jumped over
        // is still given.
        for (int k = reached + 1; k <= int(s); ++k)
            if (stage && *stage)
                (*stage)(TransferStage(k));
        reached = std::max(reached, int(s));
    }
};

// The name is known and the socket about to connect.
curl_socket_t onOpenSocket(void *user, curlsocktype, struct curl_sockaddr *address)
{
    static_cast<Sink *>(user)->reach(TransferStage::Connecting);
    // Installing this callback replaces libcurl's own creation of the socket, so it has to make
    // one. On failure the -1 goes back to libcurl, which takes it as a bad socket.
    return ::socket(address->family, address->socktype, address->protocol);
}

// Connected; the request goes next.
int onPrerequest(void *user, char *, char *, int, int)
{
    static_cast<Sink *>(user)->reach(TransferStage::Requesting);
    return CURL_PREREQFUNC_OK;
}

// What libcurl has sent or received: the request's headers (an FTP command) written out mark
// the request sent, while the server may still keep silent.
int onDebug(CURL *, curl_infotype type, char *, size_t, void *user)
{
    auto *s = static_cast<Sink *>(user);
    // Output sent before the Requesting stage, such as a CONNECT to a proxy, is not yet the
    // request and is ignored.
    if (type == CURLINFO_HEADER_OUT && s->reached >= int(TransferStage::Requesting))
        s->reach(TransferStage::RequestSent);
    return 0;
}

// Called by libcurl with one complete header line at a time, not NUL-terminated, hence the
// explicit length. Returning anything but n would abort the transfer.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *s = static_cast<Sink *>(user);
    const size_t n = size * count;
    const QByteArray line = StatusLineOf(QByteArray(data, qsizetype(n)));
    // The last 64: the final status comes last, after any interim (1xx) and redirected ones.
    if (!line.isEmpty()) {
        if (s->statusLines.size() == 64)
            s->statusLines.removeFirst();
        s->statusLines.append(line);
    }
    // An FTP server greets before the request: only a reply after the connection counts.
    if (s->reached >= int(TransferStage::Requesting))
        s->reach(TransferStage::Receiving);
    return n;
}

// Returning 0 for a chunk that has bytes makes libcurl stop with CURLE_WRITE_ERROR. That code is
// the same for both refusals below, so a flag in the sink records which one it was.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *s = static_cast<Sink *>(user);
    const size_t n = size * count;
    // Tested before writing, so the file never holds more than the limit. With maxBytes 1000 and
    // 900 already written, a chunk of 100 passes and one of 200 is refused whole.
    if (s->maxBytes > 0 && s->bytes + std::int64_t(n) > s->maxBytes) {
        s->tooLarge = true;
        return 0;
    }
    if (s->file->write(data, qint64(n)) != qint64(n)) {
        s->failed = true;
        return 0;
    }
    // Added before the progress call, so the caller sees a total that includes this chunk.
    s->bytes += std::int64_t(n);
    s->reach(TransferStage::Receiving);
    if (s->progress && *s->progress)
        (*s->progress)(s->bytes);
    return n;
}

// libcurl calls this regularly even while no data moves, so a cancel is noticed when the server is
// silent. The flag is atomic because another thread may set it.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *s = static_cast<Sink *>(user);
    return s->cancel && s->cancel->load() ? 1 : 0; // non-zero aborts the transfer
}

// Only the characters RFC 3986 allows in a URL, each "%" followed by two hexadecimal digits.
bool isPlainAsciiUrl(const QString &url)
{
    static const QByteArray allowed = QByteArrayLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=");
    const auto hex = [](QChar c) { return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')); };
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url.at(i);
        if (c == QLatin1Char('%')) {
            // The two digits must lie inside the text: in a text of 5 characters, a "%" at index 3
            // is refused because 3 + 2 reaches the end.
            if (i + 2 >= url.size() || !hex(url.at(i + 1)) || !hex(url.at(i + 2)))
                return false;
            // Leaves i on the second digit; the loop's own step moves past it.
            i += 2;
        } else if (c.unicode() > 0x7e || !allowed.contains(char(c.unicode()))) {
            return false;
        }
    }
    // The caller replaces what stands before the first ":" with the lower-case scheme, so there
    // must be a colon with something in front of it.
    return url.indexOf(QLatin1Char(':')) > 0;
}

} // namespace

QByteArray StatusLineOf(const QByteArray &headerLine)
{
    // A status line starts its line: what starts with white space continues the line before
    // it (a folded header, the padded text of a multi-line FTP reply), whatever it looks like.
    if (headerLine.isEmpty() || std::isspace(static_cast<unsigned char>(headerLine[0])))
        return {};
    const QByteArray line = headerLine.trimmed();
    // The blank after the code matters: "226 Done" is a final reply, while "226-Done" opens a
    // multi-line one and is dropped. The casts are needed because isdigit is undefined for
    // negative char values.
    const bool ftpReply = line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                          std::isdigit(static_cast<unsigned char>(line[1])) &&
                          std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ';
    return line.startsWith("HTTP/") || ftpReply ? line : QByteArray();
}

// Searches from the newest line back, for the server's own wording of this status. "HTTP/1.1 404
// No such page" with status 404 loses its first two words and gives "No such page".
QString ReasonOf(const QList<QByteArray> &lines, long status)
{
    const QByteArray code = QByteArray::number(qlonglong(status));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QList<QByteArray> words = lines[i].split(' ');
        // value(0) gives an empty array when the list has run out, so a line holding just
        // "HTTP/1.1" is passed over without an out-of-range access.
        if (words.value(0).startsWith("HTTP/"))
            words.removeFirst();
        if (words.value(0) != code)
            continue;
        words.removeFirst();
        const QString reason = QString::fromLatin1(words.join(' ')).trimmed();
        if (!reason.isEmpty())
            return reason;
        // The newest line with this code has no wording, as is usual in HTTP/2; older lines belong
        // to earlier answers, so the standard table is used instead.
        break;
    }
    static const std::pair<long, const char *> standard[] = {
        {301, "Moved Permanently"}, {302, "Found"}, {304, "Not Modified"}, {400, "Bad Request"},
        {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"},
        {408, "Request Timeout"}, {410, "Gone"}, {413, "Content Too Large"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
    for (const auto &[value, text] : standard)
        if (value == status)
            return QString::fromLatin1(text);
    return {};
}

namespace {

// The text of the program's table for each failure of the transfer library; any other failure
// says so plainly, with its code.
constexpr struct {
    // Codes may share a text, as the FTP data connection failures do with 9467. The first match is
    // taken, so a code should be listed once.
    CURLcode code;
    int text;
} kTransferErrorTexts[] = {
    // (A reply in no protocol the transfer takes, such as a bare line: HTTP/0.9 to libcurl.)
    {CURLE_UNSUPPORTED_PROTOCOL, 9460},
    {CURLE_URL_MALFORMAT, 9461},
    {CURLE_COULDNT_RESOLVE_PROXY, 9462},
    {CURLE_COULDNT_RESOLVE_HOST, 9463},
    {CURLE_COULDNT_CONNECT, 9464},
    {CURLE_WEIRD_SERVER_REPLY, 9465},
    {CURLE_REMOTE_ACCESS_DENIED, 9466},
    {CURLE_FTP_ACCEPT_FAILED, 9467},
    {CURLE_FTP_ACCEPT_TIMEOUT, 9467},
    {CURLE_FTP_CANT_GET_HOST, 9467},
    {CURLE_FTP_WEIRD_PASV_REPLY, 9467},
    {CURLE_FTP_WEIRD_227_FORMAT, 9467},
    {CURLE_FTP_PORT_FAILED, 9467},
    {CURLE_FTP_COULDNT_RETR_FILE, 9468},
    {CURLE_PARTIAL_FILE, 9469},
    {CURLE_QUOTE_ERROR, 9470},
    {CURLE_HTTP_RETURNED_ERROR, 9471},
    {CURLE_WRITE_ERROR, 9472},
    {CURLE_READ_ERROR, 9473},
    {CURLE_OUT_OF_MEMORY, 9474},
    {CURLE_OPERATION_TIMEDOUT, 9475},
    {CURLE_RANGE_ERROR, 9476},
    {CURLE_SSL_CONNECT_ERROR, 9477},
    {CURLE_ABORTED_BY_CALLBACK, 9478},
    {CURLE_TOO_MANY_REDIRECTS, 9479},
    {CURLE_GOT_NOTHING, 9480},
    {CURLE_SEND_ERROR, 9481},
    {CURLE_RECV_ERROR, 9482},
    {CURLE_PEER_FAILED_VERIFICATION, 9483},
    {CURLE_SSL_CACERT_BADFILE, 9483},
    {CURLE_SSL_CERTPROBLEM, 9483},
    {CURLE_BAD_CONTENT_ENCODING, 9484},
    {CURLE_FILESIZE_EXCEEDED, 9485},
    {CURLE_LOGIN_DENIED, 9486},
    {CURLE_REMOTE_FILE_NOT_FOUND, 9487},
    {CURLE_PROXY, 9488},
};
constexpr int kTextOtherTransferError = 9489;
// Appended to each failure text, with libcurl's number filled in.
constexpr int kTextLibraryCode = 9490;
constexpr int kTextReplyTooLarge = 9491;
constexpr int kTextBadAddress = 11125;

} // namespace

QString TransferErrorText(int curlCode)
{
    const UiTexts &texts = EmbeddedUiTexts();
    // Code 6, CURLE_COULDNT_RESOLVE_HOST, finds text 9463; a code outside the table ends at the
    // end pointer and takes the general text.
    const auto *known = std::find_if(std::begin(kTransferErrorTexts), std::end(kTransferErrorTexts),
                                     [curlCode](const auto &e) { return e.code == CURLcode(curlCode); });
    const int text = known != std::end(kTransferErrorTexts) ? known->text : kTextOtherTransferError;
    // arg applies to the second text alone, so a place marker in the first would stay unfilled.
    return texts.text(text) + texts.text(kTextLibraryCode).arg(curlCode);
}

// Integer division rounds down: 2047 bytes show as "1 Ko" and 1023 as "0 Ko".
QString KiloBytesText(std::int64_t bytes) { return QString::number(bytes / 1024) + QStringLiteral(" Ko"); }

bool IsTransferAddress(const QString &url)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
           && (scheme == QLatin1String("ftp") || scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Progress and stage are called on the calling thread, from inside this function, so a slow
// callback holds up the transfer. Cancel may be null.
TransferResult TransferToFile(const TransferRequest &request, const std::atomic<bool> *cancel,
                              const std::function<void(std::int64_t)> &progress,
                              const std::function<void(TransferStage)> &stage)
{
    TransferResult result;
    if (!IsTransferAddress(request.url)) {
        result.state = TransferState::BadUrl;
        result.error = EmbeddedUiTexts().text(kTextBadAddress).arg(request.url);
        return result;
    }
    const QUrl url(request.url);
    const QString scheme = url.scheme().toLower();
    const bool ftp = scheme == QLatin1String("ftp");
    // Opened before any network work, so a target that cannot be written fails without contacting
    // the server.
    core::SaveFile file(request.target, request.durability);
    if (!file.open(QIODevice::WriteOnly)) {
        result.state = TransferState::FileError;
        result.error = file.errorString();
        return result;
    }
    static std::once_flag once;
    // libcurl's global set-up must happen once, before the first handle; call_once also makes
    // simultaneous first transfers wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *curl = curl_easy_init();
    if (!curl) {
        file.cancelWriting();
        return result;
    }
    // The URL with its scheme in lower case: "HTTPS://..." is https. A plain ASCII address
    // goes out byte for byte (QUrl would rewrite "%2b" as "%2B", which a server may compare);
    // any other is encoded by QUrl.
    QByteArray urlBytes;
    if (isPlainAsciiUrl(request.url)) {
        urlBytes = request.url.toLatin1();
        urlBytes.replace(0, urlBytes.indexOf(':'), scheme.toLatin1());
    } else {
        QUrl normalised = url;
        normalised.setScheme(scheme);
        urlBytes = normalised.toString(QUrl::FullyEncoded).toUtf8();
    }
    const QByteArray user = request.user.toUtf8(), password = request.password.toUtf8();
    const QByteArray proxy = (request.proxy.isEmpty() ? TransferProxy() : request.proxy).toUtf8();
    Sink sink{&file, false, 0, cancel, &progress, request.maxBytes, false, {}, &stage, 0};
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    // A redirect may lead to http or https but not to ftp, although ftp is accepted as the first
    // address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which is required when transfers run in
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(request.limitSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(request.connectSeconds));
    // Fewer than 1 byte per second over stallSeconds ends the transfer as a timeout, so a stalled
    // server is given up before the total limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(request.stallSeconds));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Qor");
    if (!request.postData.isEmpty() && !ftp) {
        // The explicit size lets the data contain NUL bytes; libcurl would otherwise measure it as
        // a C string.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.postData.size()));
        // libcurl does not copy this buffer, unlike its string options, so the request must stay
        // unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.postData.constData());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // Progress calls are off by default; without this onProgress would not run and cancel would
    // have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // The name and password are used for ftp alone; a request over http or https leaves them out.
    if (ftp && !user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // The empty string is set on purpose: it turns proxies off, while leaving the option unset
    // would let libcurl take one from environment variables such as http_proxy.
    if (!proxy.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
    else
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &sink);
    // (The debug callback is called only with the verbose option; it replaces libcurl's own
    // output, so nothing is written to the standard error.)
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    sink.reach(TransferStage::Resolving);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        sink.reach(TransferStage::ResponseReceived);
    sink.reach(TransferStage::Closing);
    // The answers are read before the cleanup below, which destroys the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // Stays negative when the server announced no length, and the length check is then skipped.
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_cleanup(curl);
    sink.reach(TransferStage::Closed);
    result.bytes = sink.bytes;
    // Common end of the failures found after the transfer: the written data is dropped before the
    // state is returned.
    auto failWith = [&](TransferState s) {
        file.cancelWriting();
        result.state = s;
        return result;
    };
    // The sink's flags come before libcurl's code, since both cases would otherwise appear as the
    // same general write error.
    if (sink.tooLarge) {
        result.error = EmbeddedUiTexts().text(kTextReplyTooLarge).arg(request.maxBytes);
        return failWith(TransferState::Failed);
    }
    if (sink.failed) {
        result.error = file.errorString();
        return failWith(TransferState::FileError);
    }
    switch (code) {
    case CURLE_OK: break;
    // Produced when onProgress returns 1, that is, when the caller cancelled.
    case CURLE_ABORTED_BY_CALLBACK: return failWith(TransferState::Cancelled);
    case CURLE_OPERATION_TIMEDOUT: return failWith(TransferState::TimedOut);
    case CURLE_PARTIAL_FILE: return failWith(TransferState::Truncated);
    default:
        // libcurl's own text is English: the code says it in French.
        result.code = int(code);
        result.error = TransferErrorText(int(code));
        return failWith(TransferState::Failed);
    }
    // Through an HTTP proxy an FTP file comes back as an HTTP answer: 200, not 226.
    if (result.status != (ftp && proxy.isEmpty() ? 226 : 200)) {
        result.error = ReasonOf(sink.statusLines, result.status);
        return failWith(TransferState::BadStatus);
    }
    // Catches a body whose size differs from the announced one although libcurl reported success:
    // 1000 announced and 900 written is Truncated.
    if (announced >= 0 && announced != sink.bytes)
        return failWith(TransferState::Truncated);
    // Last step, reached after all checks have passed, so a partial or refused answer is not
    // committed.
    if (!file.commit()) {
        result.error = file.errorString();
        result.state = TransferState::FileError;
        return result;
    }
    result.state = TransferState::Complete;
    return result;
}

namespace {
// Guards programProxy, which transfers may read while another thread sets it.
std::mutex proxyMutex;
QString programProxy;
} // namespace

void SetTransferProxy(const QString &proxy)
{
    const std::lock_guard lock(proxyMutex);
    programProxy = proxy;
}

QString TransferProxy()
{
    const std::lock_guard lock(proxyMutex);
    // The returned copy is made while the lock is still held.
    return programProxy;
}

// Gives the proxy text without storing it; SetTransferProxy does that. An empty result, for a
// switch other than 1 or a blank address, means no proxy.
QString ProxyFromSettings(const ParamStore &params)
{
    if (params.get(IntKey::Proxy_ok) != 1)
        return {};
    const QString address = params.get(StrKey::Proxy_address).trimmed();
    if (address.isEmpty())
        return {};
    const QString port = params.get(StrKey::Proxy_port).trimmed();
    // "host" and "8080" give "host:8080"; without a port the address goes out alone and libcurl
    // picks its default.
    return port.isEmpty() ? address : address + QLatin1Char(':') + port;
}

} // namespace qor::core
