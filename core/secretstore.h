#pragma once
// Passwords kept in the desktop's secret service (the freedesktop Secret Service through
// QtKeychain: GNOME Keyring, KeePassXC, KWallet), never in qor.ini nor in any clear-text file.
// When no secret service answers, a password lives in this object for the session only and
// the user types it again in the next session.
#include <QHash>
#include <QString>

namespace qor::core {

class SecretStore {
public:
    enum class Status {
        Done,        // stored, read or removed in the secret service
        NotFound,    // the secret service answered: no such entry
        Unavailable, // no secret service answered (none running, refused, locked, too slow)
    };

    // service names the program's entries in the secret service; a call waits at most
    // timeoutMs for the service (it may ask the user to unlock a keyring), letting events run.
    explicit SecretStore(QString service = QStringLiteral("Qor"), int timeoutMs = 60000);

    // The password of key: this session's value when one was set, else the secret service's;
    // empty when neither has one.
    QString password(const QString &key);
    // Keeps password for the session and in the secret service when one answers; an empty
    // password removes the entry.
    Status setPassword(const QString &key, const QString &password);
    // What the secret service answered at the last call that reached it.
    Status lastStatus() const { return m_last; }

private:
    Status read(const QString &key, QString &password);
    Status write(const QString &key, const QString &password);
    Status remove(const QString &key);

    QString m_service;
    int m_timeoutMs;
    QHash<QString, QString> m_session;
    Status m_last = Status::Unavailable;
};

} // namespace qor::core
