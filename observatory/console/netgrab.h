#pragma once
// The console's download control: fetches one web address at a time into memory, in the
// background, and tells its owner on the window thread when the bytes have arrived or the
// download failed; SaveAs then writes the bytes to a file. The address may carry a user name
// and password (http://user:password@host:port/path), answered to the server's Basic
// challenge; they are never logged. A download that receives nothing for the time-out fails.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace qor::observatory {

class NetGrab : public QObject {
    Q_OBJECT
public:
    // The console's options value: always fetch from the server, never from a cache.
    static constexpr int kNoCache = 16;
    // Error number of a download that received nothing for the time-out.
    static constexpr int kTimedOut = 4;

    explicit NetGrab(QObject *parent = nullptr);
    ~NetGrab() override;

    // Starts fetching `url` (an empty address does nothing); a download under way is cancelled
    // first and produces no event.
    void DownloadStart(const QString &url, int options = kNoCache);
    // Stops the download under way without any event; Busy stays true until the next start.
    void DownloadCancel();
    // Writes the bytes of the last successful download to `path` (through a temporary file
    // renamed over it); false when there are no bytes or the write failed, the file untouched.
    bool SaveAs(const QString &path) const;

    bool Busy() const { return m_startTick != 0; }
    QByteArray Bytes() const { return m_bytes; }
    qint32 ByteCount() const { return m_byteCount; }
    // Milliseconds from the start of the last download to its end; 0 while one runs.
    qint32 Duration() const { return m_duration; }
    // The name the running download is registered under (the decimal start tick).
    QString downloadName() const { return QString::number(m_startTick); }

    // Milliseconds without any byte before a download fails (default 30 s).
    void setStallTimeout(int ms) { m_stallMs = ms; }
    // The millisecond tick (monotonic, never 0); tests may inject one.
    void setTickSource(std::function<qint32()> ticks) { m_ticks = std::move(ticks); }

signals:
    void DownloadComplete(qint32 byteCount);
    void DownloadFailed(qint32 error, const QString &description);
    void DownloadProgress(qint32 byteCount);

private:
    void onProgress();
    void onFinished();
    void onStalled();
    void dropReply();
    qint32 tick() const;

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_stall = nullptr;
    QByteArray m_buffer; // bytes of the running download so far
    QByteArray m_bytes;
    qint32 m_startTick = 0;
    qint32 m_byteCount = 0;
    qint32 m_duration = 0;
    int m_stallMs = 30000;
    bool m_timedOut = false;
    bool m_authTried = false;
    std::function<qint32()> m_ticks;
};

} // namespace qor::observatory
