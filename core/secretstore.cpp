/*
 * Turns QtKeychain's asynchronous jobs into blocking calls, with a local event loop per job.
 * Passwords are looked up in and set to the session table first, so a value known once stays
 * usable whatever the service answers. Each job's result goes to m_last, which a hit in the
 * session table leaves as it was.
 */
#include "core/secretstore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace qor::core {

namespace {

// Runs a keychain job and waits for it with events running. A job that outlives the wait
// deletes itself when it ends; its answer is then ignored.
SecretStore::Status runJob(QKeychain::Job *job, int timeoutMs, QString *text = nullptr)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    SecretStore::Status status = SecretStore::Status::Unavailable;
    QEventLoop loop;
    // The loop is the connection's context: once it is destroyed on return, a late job can no
    // longer reach these local variables.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        switch (done->error()) {
        case QKeychain::NoError:
            status = SecretStore::Status::Done;
            if (text)
                if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                    *text = reader->textData();
            break;
        case QKeychain::EntryNotFound:
            status = SecretStore::Status::NotFound;
            break;
        default:
            break;
        }
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return status;
}

} // namespace

SecretStore::SecretStore(QString service, int timeoutMs) : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

SecretStore::Status SecretStore::read(const QString &key, QString &password)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    return m_last = runJob(job, m_timeoutMs, &password);
}

SecretStore::Status SecretStore::write(const QString &key, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(password);
    return m_last = runJob(job, m_timeoutMs);
}

SecretStore::Status SecretStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return m_last = runJob(job, m_timeoutMs);
}

QString SecretStore::password(const QString &key)
{
    const auto kept = m_session.constFind(key);
    if (kept != m_session.constEnd())
        return *kept;
    QString stored;
    // A failed read is not remembered, so the next call asks the service again.
    if (read(key, stored) != Status::Done)
        return QString();
    m_session.insert(key, stored);
    return stored;
}

SecretStore::Status SecretStore::setPassword(const QString &key, const QString &password)
{
    // Set before the job, whose event loop may run code that asks for this password. An empty one
    // is kept too, and password() then returns it without asking the service.
    m_session.insert(key, password);
    return password.isEmpty() ? remove(key) : write(key, password);
}

} // namespace qor::core
