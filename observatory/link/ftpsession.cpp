/*
 * Drives one libcurl handle through a login and then successive downloads, so the logged-in
 * connection can be reused. The login settings take effect at connectToServer, which puts them
 * into a new handle; startDownload then sets only the address, the time limit and the output. The
 * download thread is joined before the handle is reused or freed. Atomic flags tell the caller how
 * a download stands, and a mutex guards the error text.
 */
#include "observatory/link/ftpsession.h"

#include "core/transfer.h"
#include "core/windowwaits.h"
#include "elements/elementtransfer.h"
#include "vur/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>


namespace qor::observatory {

struct FtpSession::Handle {
    CURL *curl = nullptr;
    // libcurl keeps a pointer to this buffer, so it must live as long as the curl handle.
    char error[CURL_ERROR_SIZE] = {};
    QByteArray url, user, password;
    Handle() : curl(curl_easy_init()) {}
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl); // sends QUIT on the cached connection
    }
};

namespace {

// Returning less than the block's size makes libcurl stop with CURLE_WRITE_ERROR, so a failed
// write ends the download at once.
size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    return static_cast<vur::files::AtomicFile *>(file)->Write(data, size * count) ? size * count : 0;
}

// A nonzero result makes libcurl abort the transfer, which is how m_cancel reaches a running
// curl_easy_perform.
int onProgress(void *cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool> *>(cancel)->load() ? 1 : 0;
}

} // namespace

FtpSession::FtpSession()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

FtpSession::~FtpSession()
{
    disconnectFromServer();
}

QString FtpSession::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(QStringLiteral("/"));
    return url.toString();
}

QString FtpSession::lastError() const
{
    std::lock_guard lock(m_errorLock);
    return m_error;
}

void FtpSession::prepare()
{
    CURL *c = m_handle->curl;
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // Transfers run on worker threads, where libcurl's signal-based timeouts must not be used.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_connectSeconds));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_handle->error);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &m_cancel);
    // libcurl calls the progress callback only with this option at 0; otherwise cancelling would
    // have no effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // Passive mode is libcurl's own; an address for the server to connect back to makes it active.
    curl_easy_setopt(c, CURLOPT_FTPPORT, m_passive ? nullptr : "-");
    m_handle->user = m_user.toUtf8();
    m_handle->password = m_password.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, m_handle->user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_handle->password.constData());
}

void FtpSession::connectToServer()
{
    disconnectFromServer();
    m_handle = std::make_unique<Handle>();
    if (!m_handle->curl || m_host.isEmpty() || m_port <= 0 || m_port > 65535) {
        std::lock_guard lock(m_errorLock);
        m_error = QStringLiteral("bad host or port");
        return;
    }
    prepare();
    m_handle->url = baseUrl().toUtf8();
    CURL *c = m_handle->curl;
    curl_easy_setopt(c, CURLOPT_URL, m_handle->url.constData());
    // Log in and look at the root folder only; the connection stays in the handle for the
    // downloads.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // This limit covers the whole operation, so login and folder check together get the connect
    // time; a download sets its own.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m_connectSeconds));
    CURLcode code = CURLE_OK;
    {
        // The program's exit asked meanwhile gives up the connection as a disconnection does.
        const core::WindowWait wait([this] { m_cancel = true; });
        elements::RunWhileEventsRun([&] { code = curl_easy_perform(c); });
    }
    m_connected = code == CURLE_OK;
    std::lock_guard lock(m_errorLock);
    m_error = code == CURLE_OK ? QString() : core::TransferErrorText(int(code));
}

void FtpSession::waitForDownload()
{
    if (m_download.joinable())
        m_download.join();
}

void FtpSession::disconnectFromServer()
{
    // The order matters: the cancel makes a running transfer return and the join waits for it;
    // only then may the flag be cleared for the next transfer and the handle be freed.
    m_cancel = true;
    waitForDownload();
    m_cancel = false;
    m_handle.reset();
    m_connected = false;
    m_finished = true;
}

bool FtpSession::startDownload(const QString &remotePath, const QString &localPath, vur::files::Durability durability)
{
    if (!m_connected || !m_finished || !m_handle)
        return false;
    // A finished thread stays joinable until joined, and assigning a new one over it would
    // terminate the program.
    waitForDownload();
    QUrl url(baseUrl());
    // Leading slashes are dropped and one is put back: "img/a.fit" and "/img/a.fit" both give
    // "/img/a.fit".
    url.setPath(QLatin1Char('/') + remotePath.section(QLatin1Char('/'), 0, -1, QString::SectionSkipEmpty));
    m_handle->url = url.toString(QUrl::FullyEncoded).toUtf8();
    // Cleared before the thread starts, so a caller polling the flags cannot take the previous
    // result for this one.
    m_finished = false;
    m_received = false;
    m_download = std::thread([this, localPath, durability] {
        // Through the one writer: a temporary file beside the picture, renamed over it once
        // the whole of it has come (a FIFO in its place is refused).
        vur::files::AtomicFile file(durability);
        bool ok = false;
        // Stays as the reported error when the local file cannot be opened.
        CURLcode code = CURLE_WRITE_ERROR;
        if (file.Open(QFile::encodeName(localPath).toStdString())) {
            CURL *c = m_handle->curl;
            curl_easy_setopt(c, CURLOPT_URL, m_handle->url.constData());
            curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
            curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m_transferSeconds));
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
            code = curl_easy_perform(c);
            // The file object ends with this thread function while the handle lives on, so its
            // pointer is taken out.
            curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
            long status = 0;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
            // 226 and 250 are FTP replies for a completed file action. Commit comes last in the
            // chain, so the picture is replaced only after the other checks pass.
            ok = code == CURLE_OK && (status == 226 || status == 250) && file.Commit();
        }
        {
            std::lock_guard lock(m_errorLock);
            m_error = ok ? QString() : core::TransferErrorText(int(code));
        }
        // A failed login or a lost connection leaves the session unusable.
        if (code == CURLE_LOGIN_DENIED || code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT ||
            code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING)
            m_connected = false;
        m_received = ok;
        // Set last, so whoever sees the download finished reads the result and error text that
        // belong to it.
        m_finished = true;
    });
    return true;
}

} // namespace qor::observatory
