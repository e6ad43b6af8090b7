// The program started alone as the remote-observatory console ("qor /tarv"), as a new user
// starts it (no settings file but the command socket's port): it comes up with its command
// socket listening, answers "quit;" and ends, within a deadline. The program ended by SIGTERM
// (the system's shut-down, a session that ends) ends as its own exit does, its settings
// written. The real program runs as a child process on the offscreen platform, with a work
// folder of its own.
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A free port of this computer's loop-back address.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Sends a request and returns the reply, or nothing when no program answers in time.
QByteArray request(quint16 port, const QByteArray &text, int deadlineMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(deadlineMs))
        return {};
    socket.write(text);
    socket.waitForBytesWritten(deadlineMs);
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (!reply.endsWith("\r\n") && t.elapsed() < deadlineMs && socket.waitForReadyRead(200))
        reply += socket.readAll();
    return reply + socket.readAll();
}

} // namespace

TEST(ConsoleAlone, QuitOnTheCommandSocketEndsTheProgram)
{
    const QString program = qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qor");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "no program at " << program.toStdString();
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << data.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    // The work folder of a new user (XDG data folder), with the socket's port set.
    qor::test::writeFile(home.filePath(QStringLiteral("xdg/Qorw/qor.ini")),
                         QStringLiteral("[qor]\r\nCatalog_path=%1\r\nCommand_socket_port=%2\r\n")
                             .arg(data)
                             .arg(port)
                             .toUtf8());
    QProcess qor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    qor.setProcessEnvironment(env);
    qor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qor.start(program, {QStringLiteral("/tarv")});
    ASSERT_TRUE(qor.waitForStarted(10000));

    // The socket listens once the start-up is done (a minute at most on a loaded machine).
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (reply.isEmpty() && t.elapsed() < 60000 && qor.state() == QProcess::Running) {
        reply = request(port, "getra;", 2000);
        if (reply.isEmpty())
            qor.waitForFinished(250);
    }
    EXPECT_TRUE(reply.endsWith("OK\r\n")) << "no reply to getra; (" << reply.toStdString() << ")";

    EXPECT_EQ(request(port, "quit;", 10000), QByteArray("OK\r\n"));
    EXPECT_TRUE(qor.waitForFinished(30000)) << "the program still runs after quit;";
    if (qor.state() != QProcess::NotRunning) {
        qor.kill();
        qor.waitForFinished(5000);
    }
    EXPECT_EQ(qor.exitStatus(), QProcess::NormalExit);
}

// SIGTERM, as the system sends it when the session or the computer shuts down: the program
// ends through its own exit (the settings of the run written, what another program set on the
// socket included), with a normal end, within a deadline.
TEST(ProgramEnd, SigtermEndsTheProgramWithItsSettingsWritten)
{
    const QString program = qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qor");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "no program at " << program.toStdString();
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << data.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    const QString ini = home.filePath(QStringLiteral("xdg/Qorw/qor.ini"));
    qor::test::writeFile(ini, QStringLiteral("[qor]\r\nCatalog_path=%1\r\nCommand_socket_port=%2\r\n"
                                             "Display_welcome_window=0\r\nVersion_product=2115\r\n")
                                  .arg(data)
                                  .arg(port)
                                  .toUtf8());
    QProcess qor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    qor.setProcessEnvironment(env);
    qor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qor.start(program, {});
    ASSERT_TRUE(qor.waitForStarted(10000));

    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (reply.isEmpty() && t.elapsed() < 60000 && qor.state() == QProcess::Running) {
        reply = request(port, "setlatitude=12.5;", 2000);
        if (reply.isEmpty())
            qor.waitForFinished(250);
    }
    ASSERT_EQ(reply, QByteArray("OK\r\n"));

    qor.terminate();
    EXPECT_TRUE(qor.waitForFinished(30000)) << "the program still runs after SIGTERM";
    if (qor.state() != QProcess::NotRunning) {
        qor.kill();
        qor.waitForFinished(5000);
    }
    EXPECT_EQ(qor.exitStatus(), QProcess::NormalExit) << "ended by the signal, nothing written";
    EXPECT_EQ(qor.exitCode(), 0);
    const QByteArray written = qor::test::readFile(ini);
    EXPECT_TRUE(written.contains("Latitude_d=12\r\n")) << written.left(400).toStdString();
    EXPECT_TRUE(written.contains("Latitude_m=30\r\n")) << written.left(400).toStdString();
}
