// The import dialog's FTP password kept in the desktop's secret service: GNOME Keyring's
// daemon in a home folder of its own, on a private session bus started by the test, an FTP server asking for a named
// login (pyftpdlib). The password never reaches qor.ini; without a secret service it is
// kept for the session only.
#include "core/secretstore.h"
#include "core/settings/inifile.h"
#include "elements/windows/importdialog.h"

#include "support/privatebus.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace qor;
using core::IntKey;
using core::SecretStore;
using core::StrKey;

const QByteArray QorFile = "QOR-ELEMENTS 1\r\n1;5;Astraea;0;2.57;2.3;0.19;358;141;5.4;2460000;2460000;8.7;0.15;0;0;0;0;3\r\n";
const QString User = QStringLiteral("observateur");
const QString Password = QStringLiteral("Cl\u00e9 d'acc\u00e8s 42");
const QString Key = QStringLiteral("Ac_imp_a_ftp_password");

// An FTP server with one named user, the password given as its second argument.
const char *NamedFtpServer = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.disable(logging.CRITICAL)
a = DummyAuthorizer(); a.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elr')
FTPHandler.authorizer = a
s = FTPServer(('127.0.0.1', 0), FTPHandler)
print(s.address[1], flush=True)
s.serve_forever()
)";

// GNOME Keyring's secret service in a home folder of the test, its login keyring created or
// unlocked with a password given on its input.
struct Keyring {
    QTemporaryDir home;
    QProcess daemon;
    static bool available()
    {
        return test::dbusDaemonAvailable()
            && !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
    }
    bool start(const QString &busAddress)
    {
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
        daemon.start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
        if (!daemon.waitForStarted(5000))
            return false;
        daemon.write("keyring-of-the-test");
        daemon.waitForBytesWritten(3000);
        daemon.closeWriteChannel();
        if (!test::waitForBusName(busAddress, QStringLiteral("org.freedesktop.secrets")))
            return false;
        // The login keyring is on disk once created and unlocked.
        const QString login = home.filePath(QStringLiteral("data/keyrings/login.keyring"));
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(login) && clock.elapsed() < 10000)
            QThread::msleep(50);
        return QFile::exists(login);
    }
    void stop()
    {
        daemon.terminate();
        if (!daemon.waitForFinished(5000)) {
            daemon.kill();
            daemon.waitForFinished(3000);
        }
    }
    ~Keyring() { stop(); }
};

// The session bus of this test program: it lives until the program ends, since libsecret
// ends its process when its session bus goes away.
QString sessionBus()
{
    test::PrivateBus bus;
    bus.outliveProcess();
    if (!bus.address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());
    return bus.address;
}

struct Env : test::ElementsEnv {
    elements::ElementImport import{repo, params, messages, {dir.path(), [] { return 2460000.5; }, {}}};
    std::unique_ptr<elements::ImportDialog> dialog;
    QTemporaryDir served;
    std::unique_ptr<test::PythonServer> ftp;
    int port = 0;
    Env() { params.set(IntKey::Ac_imp_a_ftp_format, 0); }
    // Starts the FTP server with the element file; false when pyftpdlib is missing.
    bool serve()
    {
        test::writeFile(served.filePath(QStringLiteral("ast.qor")), QorFile);
        ftp = std::make_unique<test::PythonServer>(NamedFtpServer, QStringList{served.path(), User, Password});
        port = ftp->port;
        return port != 0;
    }
    // A new dialog on FTP (as when the user opens it again) with passwords kept in store.
    void open(SecretStore &store)
    {
        params.set(IntKey::Ac_mem_imp_asteroid, 1);
        params.set(IntKey::Ac_imp_a_source, 2);
        params.set(StrKey::Ac_imp_a_ftp_server, QStringLiteral("127.0.0.1:%1").arg(port));
        params.set(StrKey::Ac_imp_a_ftp_file, QStringLiteral("ast.qor"));
        params.set(StrKey::Ac_imp_a_ftp_username, User);
        elements::ImportDialog::Hooks h;
        elements::KeepFtpPasswordsIn(h, store);
        dialog = std::make_unique<elements::ImportDialog>(import, repo, params, messages, dir.path(), std::move(h));
    }
    QLineEdit *password() { return dialog->findChild<QLineEdit *>(QStringLiteral("txtFtpPassword")); }
    // qor.ini as the program writes it.
    QByteArray settingsFile()
    {
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        EXPECT_TRUE(core::WriteParams(params, core::kSettingsSection, path));
        return test::readFile(path);
    }
};

TEST(FtpPassword, KeptInTheSecretServiceAcrossSessionsNeverInQorIni)
{
    if (!Keyring::available())
        GTEST_SKIP() << "dbus or gnome-keyring is not installed";
    const QString bus = sessionBus();
    ASSERT_FALSE(bus.isEmpty());
    Keyring keyring;
    ASSERT_TRUE(keyring.start(bus));
    Env env;
    if (!env.serve())
        GTEST_SKIP() << "python3-pyftpdlib is not installed";

    // First session: nothing stored yet; the password typed logs in and is stored.
    {
        SecretStore store;
        env.open(store);
        EXPECT_TRUE(env.password()->text().isEmpty());
        EXPECT_EQ(store.lastStatus(), SecretStore::Status::NotFound);
        env.password()->setText(Password);
        EXPECT_TRUE(env.dialog->runImport());
        EXPECT_EQ(store.lastStatus(), SecretStore::Status::Done);
        EXPECT_EQ(env.repo.ElementCount(), 1);
    }
    const QByteArray ini = env.settingsFile();
    EXPECT_TRUE(ini.contains("\r\nAc_imp_a_ftp_password=\r\n")) << ini.mid(ini.indexOf("Ac_imp_a_ftp")).left(200).constData();
    EXPECT_FALSE(QString::fromUtf8(ini).contains(Password));
    EXPECT_FALSE(QString::fromLatin1(ini).contains(QStringLiteral("Cl\u00e9 d")));

    // No file of the work folder or of the keyring's home holds it in clear.
    for (const QString &root : {env.dir.path(), keyring.home.path()}) {
        QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            EXPECT_FALSE(test::readFile(path).contains(Password.toUtf8())) << path.toStdString();
        }
    }

    // A new session (a new store, the dialog opened again): the dialog shows the stored
    // password and its login works as it stands.
    {
        SecretStore store;
        env.open(store);
        EXPECT_EQ(env.password()->text(), Password);
        EXPECT_EQ(store.lastStatus(), SecretStore::Status::Done);
        EXPECT_TRUE(env.dialog->runImport());
        // The user empties the box: the entry leaves the secret service (the named login now fails).
        env.password()->clear();
        EXPECT_FALSE(env.dialog->runImport());
        EXPECT_EQ(store.lastStatus(), SecretStore::Status::Done);
    }
    SecretStore next;
    EXPECT_TRUE(next.password(Key).isEmpty());
    EXPECT_EQ(next.lastStatus(), SecretStore::Status::NotFound);
}

TEST(FtpPassword, WithoutSecretServiceAskedOncePerSession)
{
    if (!test::dbusDaemonAvailable())
        GTEST_SKIP() << "dbus is not installed";
    ASSERT_FALSE(sessionBus().isEmpty()); // a bus with no secret service on it
    Env env;
    if (!env.serve())
        GTEST_SKIP() << "python3-pyftpdlib is not installed";
    QElapsedTimer clock;
    clock.start();
    {
        SecretStore store;
        env.open(store);
        EXPECT_TRUE(env.password()->text().isEmpty());
        env.password()->setText(Password);
        EXPECT_TRUE(env.dialog->runImport());
        EXPECT_EQ(store.lastStatus(), SecretStore::Status::Unavailable);
        // The same session: the dialog opened again shows it.
        env.open(store);
        EXPECT_EQ(env.password()->text(), Password);
    }
    EXPECT_FALSE(QString::fromUtf8(env.settingsFile()).contains(Password));
    // The next session asks again.
    SecretStore next;
    env.open(next);
    EXPECT_TRUE(env.password()->text().isEmpty());
    EXPECT_EQ(next.lastStatus(), SecretStore::Status::Unavailable);
    EXPECT_LT(clock.elapsed(), 10000);
}

} // namespace
