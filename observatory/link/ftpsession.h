#pragma once
// One FTP session to a controller's image server, on libcurl: passive mode, one logged-in
// connection kept between downloads. The connection is made on a worker thread while the
// calling thread's events go on; a download runs on a worker thread and is watched through
// its finished and result flags. The credentials travel in libcurl's options, never in an
// address that could be logged.
#include <QString>

#include "vur/atomicfile.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace qor::observatory {

class FtpSession {
public:
    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    void setHost(const QString &host) { m_host = host; }
    void setPort(int port) { m_port = port; }
    void setUserName(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    void setPassive(bool on) { m_passive = on; }
    // Seconds allowed to connect and log in, and to a whole download.
    void setTimeouts(int connectSeconds, int transferSeconds)
    {
        m_connectSeconds = connectSeconds;
        m_transferSeconds = transferSeconds;
    }

    // Connects and logs in; returns when done (events of the calling thread run meanwhile).
    void connectToServer();
    // 1 when the last connection or download left the session connected and usable.
    int connectionStatus() const { return m_connected ? 1 : 0; }
    bool isConnected() const { return m_connected; }
    // Ends the connection (QUIT); a download under way is stopped first.
    void disconnectFromServer();

    // Starts fetching remotePath (from the server's root) into localPath; false when the
    // session is not connected or a download is under way. The file is written beside
    // localPath and renamed over it only when complete, flushed first when the picture is
    // one the user keeps.
    bool startDownload(const QString &remotePath, const QString &localPath, vur::files::Durability durability);
    bool transferFinished() const { return m_finished; }
    bool transferResult() const { return m_received; }
    // libcurl's text of the last failure, for the log.
    QString lastError() const;

private:
    struct Handle;
    QString baseUrl() const;
    void prepare();
    void waitForDownload();

    QString m_host, m_user, m_password;
    int m_port = 21;
    bool m_passive = true;
    int m_connectSeconds = 10, m_transferSeconds = 30;
    std::unique_ptr<Handle> m_handle;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_finished{true};
    std::atomic<bool> m_received{false};
    std::atomic<bool> m_cancel{false};
    std::thread m_download;
    mutable std::mutex m_errorLock;
    QString m_error;
};

} // namespace qor::observatory
