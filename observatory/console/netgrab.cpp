#include "observatory/console/netgrab.h"

#include "core/fileio.h"

#include <QAuthenticator>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace qor::observatory {

namespace {
qint32 SystemTick()
{
    // Milliseconds of a monotonic clock, wrapping as a 32-bit counter does.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return qint32(quint32(quint64(clock.elapsed()) + 1));
}
} // namespace

NetGrab::NetGrab(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_stall(new QTimer(this))
{
    // The observatory's cameras are reached directly, never through a proxy or a cache.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this, &NetGrab::onStalled);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, [this](QNetworkReply *reply, QAuthenticator *auth) {
        // The address's own user name and password, offered once: a second challenge means
        // they were refused, and the reply then ends with the server's 401.
        if (reply != m_reply || m_authTried)
            return;
        m_authTried = true;
        const QUrl url = reply->request().url();
        if (url.userName().isEmpty())
            return;
        auth->setUser(url.userName());
        auth->setPassword(url.password());
    });
}

NetGrab::~NetGrab()
{
    dropReply();
}

qint32 NetGrab::tick() const
{
    qint32 t = m_ticks ? m_ticks() : SystemTick();
    return t == 0 ? 1 : t; // 0 means "no download"
}

void NetGrab::DownloadStart(const QString &url, int options)
{
    if (url.isEmpty())
        return;
    if (Busy())
        DownloadCancel();
    dropReply();
    m_duration = 0;
    m_startTick = tick();
    m_buffer.clear();
    m_timedOut = false;
    m_authTried = false;
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        return; // a read that cannot start: no event, Busy until the next start
    QNetworkRequest request(address);
    if (options & kNoCache) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Cache-Control", "no-cache");
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &NetGrab::onProgress);
    connect(m_reply, &QNetworkReply::finished, this, &NetGrab::onFinished);
    m_stall->start(m_stallMs);
}

void NetGrab::DownloadCancel()
{
    // The start tick stays: Busy reads true until the next start.
    dropReply();
}

void NetGrab::dropReply()
{
    m_stall->stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void NetGrab::onProgress()
{
    if (!m_reply)
        return;
    m_stall->start(m_stallMs);
    m_buffer += m_reply->readAll();
    if (m_reply->error() != QNetworkReply::NoError)
        return;
    // An error page of the server is not the resource: its bytes are not shown as progress.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return;
    m_bytes = m_buffer;
    m_byteCount = qint32(m_bytes.size());
    emit DownloadProgress(m_byteCount);
}

void NetGrab::onStalled()
{
    if (!m_reply)
        return;
    m_timedOut = true;
    m_reply->abort(); // finished follows, reported as a time-out
}

void NetGrab::onFinished()
{
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    m_stall->stop();
    reply->disconnect(this);
    reply->deleteLater();
    m_duration = qint32(quint32(tick()) - quint32(m_startTick));
    m_startTick = 0;
    if (m_timedOut) {
        m_byteCount = 0;
        emit DownloadFailed(kTimedOut, QStringLiteral("Aucune donnée reçue pendant %1 s").arg(m_stallMs / 1000.0));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        m_byteCount = 0;
        emit DownloadFailed(qint32(reply->error()), reply->errorString());
        return;
    }
    m_buffer += reply->readAll();
    m_bytes = std::exchange(m_buffer, {});
    m_byteCount = qint32(m_bytes.size());
    emit DownloadComplete(m_byteCount);
}

bool NetGrab::SaveAs(const QString &path) const
{
    if (m_byteCount == 0 || path.isEmpty())
        return false;
    // The last picture of the camera, fetched again at the next tick: never flushed.
    return core::WriteFileAtomically(path, m_bytes, core::Durability::Scratch);
}

} // namespace qor::observatory
