#pragma once
// The weekly new-version check: whether the computer is on line, an asynchronous GET of the
// version page through the proxy of the settings (a late answer is still handled, at most
// 101 KiB are read), and the version number found after the page's marker.
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <optional>

namespace qor::options {

inline constexpr int kRunningVersion = 2115;
inline constexpr qint64 kMaxVersionPage = 101 * 1024;

enum class ConnectionState { Online, Offline, Unknown };

// The connection state NetworkManager reports on the system bus (its State property, asked
// at each call, no network traffic): connected locally, to the site or globally is on line;
// asleep, disconnected, disconnecting or connecting is off line. Unknown when no
// NetworkManager answers within timeoutMs (no system bus, another network manager) or it
// reports no state.
ConnectionState NetworkManagerState(int timeoutMs = 2000);

// On line unless NetworkManager says the computer is off line: a computer whose network is
// managed otherwise is taken as on line, and the transfer itself then reports any failure.
bool GetInternetConnectionState();

// The version text ("2.1.16") of a newer version announced by the page, or nullopt.
std::optional<QString> NewVersionIn(const QByteArray &page, int runningVersion = kRunningVersion);

class VersionCheck : public QObject {
    Q_OBJECT
public:
    VersionCheck(core::ParamStore &params, core::Messages &messages, QObject *parent = nullptr);

    // Starts the GET of Version_check_url; the answer is handled whenever it comes.
    void RequestLatestVersionPage();

signals:
    // After the answer was handled (shown or not).
    void handled();

private:
    void finished();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_page;
    bool m_tooLong = false;
};

} // namespace qor::options
