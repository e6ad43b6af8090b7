/*
 * Asks NetworkManager over D-Bus whether the computer is connected, fetches a page over HTTP and
 * looks in it for a version number behind a fixed marker. The D-Bus question blocks its caller,
 * while the fetch is asynchronous: the chunks gather in one buffer, and finished() judges it once
 * the reply ends. The buffer, the reply pointer and the too-long flag are shared between the
 * request and its answer.
 */
#include "options/versioncheck.h"

#include "core/texthelpers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QNetworkProxy>
#include <QNetworkRequest>

namespace qor::options {

namespace {

const QByteArray kMarker = "<!-- Most Recent Qor Version !-->";

} // namespace

ConnectionState NetworkManagerState(int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return ConnectionState::Unknown;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get takes the interface name and the property name, in that order, and answers
    // with the value wrapped in a D-Bus variant, hence the unwrapping below.
    get << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("State");
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return ConnectionState::Unknown;
    bool ok = false;
    const uint state = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toUInt(&ok);
    if (!ok)
        return ConnectionState::Unknown;
    // NMState: 10 asleep, 20 disconnected, 30 disconnecting, 40 connecting, 50 connected
    // (local), 60 connected (site), 70 connected (global); 0 unknown.
    if (state >= 50 && state <= 70)
        return ConnectionState::Online;
    if (state >= 10 && state < 50)
        return ConnectionState::Offline;
    return ConnectionState::Unknown;
}

// May block for the default timeout of NetworkManagerState, 2000 ms.
bool GetInternetConnectionState()
{
    return NetworkManagerState() != ConnectionState::Offline;
}

std::optional<QString> NewVersionIn(const QByteArray &page, int runningVersion)
{
    const qsizetype at = page.indexOf(kMarker);
    if (at < 0)
        return std::nullopt;
    // The four characters must follow the marker directly: " 211" would at best give 211, which
    // the range test below refuses.
    const QString digits = QString::fromLatin1(page.mid(at + kMarker.size(), 4));
    if (!core::IsSignedInteger(digits))
        return std::nullopt;
    const int v = digits.toInt();
    // The slicing below needs exactly four digits, hence the limits 1000 and 9999. An equal
    // version is not news.
    if (v <= runningVersion || v > 9999 || v < 1000)
        return std::nullopt;
    // Digits one and two are the first two parts, the rest is the revision without its leading
    // zero: 2116 gives "2.1.16" and 2205 gives "2.2.5".
    const QString t = QString::number(v);
    const QString revision = t.mid(2, 2).startsWith(QLatin1Char('0')) ? t.mid(3, 1) : t.mid(2, 2);
    return t.left(1) + QLatin1Char('.') + t.mid(1, 1) + QLatin1Char('.') + revision;
}

// Both references are used again when the answer comes, so they must outlive this object.
VersionCheck::VersionCheck(core::ParamStore &params, core::Messages &messages, QObject *parent)
    : QObject(parent), m_params(params), m_messages(messages)
{
}

void VersionCheck::RequestLatestVersionPage()
{
    if (m_params.get(core::IntKey::Proxy_ok) == 1) {
        bool ok = false;
        const quint16 port = m_params.get(core::StrKey::Proxy_port).trimmed().toUShort(&ok);
        m_network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_params.get(core::StrKey::Proxy_address).trimmed(),
                                         ok ? port : 0));
    } else {
        m_network.setProxy(QNetworkProxy::NoProxy);
    }
    const QUrl url(m_params.get(core::StrKey::Version_check_url));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    m_page.clear();
    m_tooLong = false;
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_page += m_reply->readAll();
        if (m_page.size() > kMaxVersionPage) {
            // Set before abort(), because abort() emits finished() at once and that slot must
            // already see the flag.
            m_tooLong = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &VersionCheck::finished);
}

void VersionCheck::finished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Deleted later, not now, since this slot runs inside a signal of the reply, possibly under
    // its own abort().
    reply->deleteLater();
    if (!m_tooLong && reply->error() == QNetworkReply::NoError) {
        // Takes what readyRead has not delivered, so the size is tested once more.
        m_page += reply->readAll();
        if (m_page.size() <= kMaxVersionPage && m_params.get(core::IntKey::Enable_cnv) == 1)
            if (const auto version = NewVersionIn(m_page)) {
                const core::UiTexts &t = m_messages.texts();
                m_messages.sink().show(core::MessageIcon::Information, t.text(7419),
                                       t.text(7416) + *version + QStringLiteral(")") + core::kCrLf + core::kCrLf +
                                           t.text(7417) + core::kCrLf + t.text(913));
            }
    }
    m_page.clear();
    emit handled();
}

} // namespace qor::options
