// The observatory's credentials: a legacy enciphered value of qor.ini moves into the desktop's
// secret service (GNOME Keyring's daemon on a private session bus, in a home folder of the
// test) and leaves qor.ini; without a secret service it stays untouched and serves the session.
#include "observatory/link/credentials.h"
#include "observatory/link/crypto.h"

#include "core/secretstore.h"
#include "core/settings/inifile.h"
#include "core/settings/paramstore.h"
#include "support/privatebus.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using core::SecretStore;
using core::StrKey;
using observatory::ReadCredential;

namespace {

// The accent and the spaces make this a value whose Windows-1252 and UTF-8 bytes differ, so a
// wrong text conversion on the way to the keyring or back would change it.
const QString Password = QStringLiteral("Mot dé passe 7");

// Members are destroyed in reverse order after the destructor body has stopped the daemon, so the
// home folder is removed only once no process should be writing in it.
struct Keyring {
    QTemporaryDir home;
    QProcess daemon;
    static bool available()
    {
        return test::dbusDaemonAvailable()
            && !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
    }
    // Succeeds only when the daemon both owns its bus name and has written its login keyring; a
    // timeout at either stage gives false.
    bool start(const QString &busAddress)
    {
        // A runtime folder must belong to its user alone, hence the owner-only rights set before
        // the daemon starts.
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.remove(QStringLiteral("DISPLAY"));
        daemon.setProcessEnvironment(env);
        // Foreground mode keeps the daemon as the direct child of this QProcess, so the destructor
        // can stop it. Unlock mode takes the keyring's password from standard input, which is why
        // the write channel is closed after the write.
        daemon.start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
        if (!daemon.waitForStarted(5000))
            return false;
        daemon.write("keyring-of-the-test");
        daemon.waitForBytesWritten(3000);
        daemon.closeWriteChannel();
        if (!test::waitForBusName(busAddress, QStringLiteral("org.freedesktop.secrets"), 60000))
            return false;
        // Owning the bus name does not prove that the login keyring exists yet, so its file is
        // polled every 50 ms for up to 30 s.
        const QString login = home.filePath(QStringLiteral("data/keyrings/login.keyring"));
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(login) && clock.elapsed() < 30000)
            QThread::msleep(50);
        return QFile::exists(login);
    }
    ~Keyring()
    {
        // Asks politely first and kills after 5 s; both waits reap the child before its QProcess
        // is destroyed.
        daemon.terminate();
        if (!daemon.waitForFinished(5000)) {
            daemon.kill();
            daemon.waitForFinished(3000);
        }
    }
};

// Returns the raw bytes of the written file, so that callers can check line ends too. A failed
// write is recorded but does not stop the test.
QByteArray settingsFile(const core::ParamStore &params, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    EXPECT_TRUE(core::WriteParams(params, core::kSettingsSection, path));
    return test::readFile(path);
}

} // namespace

TEST(ObservatoryCredentials, LegacyValueMovesIntoTheKeyringAndLeavesQorIni)
{
    if (!Keyring::available())
        GTEST_SKIP() << "dbus or gnome-keyring is not installed";
    test::PrivateBus bus;
    bus.outliveProcess();
    ASSERT_FALSE(bus.address.isEmpty());
    // Must come before any SecretStore is built, so that the test talks to the private bus and not
    // to the user's own keyring.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());
    Keyring keyring;
    ASSERT_TRUE(keyring.start(bus.address));

    QTemporaryDir dir;
    core::ParamStore params;
    // Two letters per character: the 14 characters of the password become 28 letters from a to p.
    const QString legacy = observatory::Pc1EncryptText(QStringLiteral("jiva"), Password);
    params.set(StrKey::Tarv_connect_password, legacy);
    {
        // The scope ends this store before the second one is built, so the later read cannot be
        // served by the first object.
        SecretStore store;
        const observatory::CredentialRead r = ReadCredential(params, StrKey::Tarv_connect_password, store);
        EXPECT_EQ(r.value, Password);
        EXPECT_TRUE(r.migrated);
        EXPECT_FALSE(r.sessionOnly);
    }
    EXPECT_TRUE(params.get(StrKey::Tarv_connect_password).isEmpty());
    const QByteArray ini = settingsFile(params, dir);
    // The key stays in the file with an empty value; the line ends on both sides make the match
    // cover the whole line.
    EXPECT_TRUE(ini.contains("\r\nTarv_connect_password=\r\n"));
    EXPECT_FALSE(ini.contains(legacy.toLatin1()));

    // A new session reads it from the keyring, under the setting's name.
    SecretStore next;
    // The setting is empty by now, so the value can come only from the secret service, and there
    // is nothing left to migrate.
    const observatory::CredentialRead again = ReadCredential(params, StrKey::Tarv_connect_password, next);
    EXPECT_EQ(again.value, Password);
    EXPECT_FALSE(again.migrated);
    EXPECT_EQ(next.password(QStringLiteral("Tarv_connect_password")), Password);

    // No file of the work folder holds it in clear.
    QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(test::readFile(path).contains(Password.toUtf8())) << path.toStdString();
    }
}

TEST(ObservatoryCredentials, WithoutSecretServiceTheLegacyValueStaysAndServesTheSession)
{
    // A bus with no secret service on it.
    test::PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus is not installed";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());
    core::ParamStore params;
    const QString legacy = observatory::Pc1EncryptText(QStringLiteral("jiva"), Password);
    params.set(StrKey::Tarv_roof_password, legacy);
    SecretStore store(QStringLiteral("Qor"), 3000);
    const observatory::CredentialRead r = ReadCredential(params, StrKey::Tarv_roof_password, store);
    EXPECT_EQ(r.value, Password);
    // The value was deciphered for this session only; the setting keeps its enciphered text,
    // otherwise the password would be lost with nowhere else to find it.
    EXPECT_TRUE(r.sessionOnly);
    EXPECT_FALSE(r.migrated);
    EXPECT_EQ(params.get(StrKey::Tarv_roof_password), legacy);
}
