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

// On line by the system's network information; a system without a backend counts as on line.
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
