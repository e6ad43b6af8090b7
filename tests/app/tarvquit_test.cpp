// The program started alone as the remote-observatory console ("qor /tarv"), as a new user
// starts it (no settings file but the command socket's port): it comes up with its command
// socket listening, answers "quit;" and ends, within a deadline. The program ended by SIGTERM
// (the system's shut-down) or by the desktop session's log-out (a session manager of the
// test's own, on an X server of its own) ends as its own exit does, its settings written. The
// real program runs as a child process with a work folder of its own.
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

#include <string>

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

// The real program started as a new user starts it: its own home and work folder (the XDG
// data folder) with the socket's port set in qor.ini, the offscreen platform.
class ChildProgram {
public:
    // False (with the reason) when the program or its data are missing.
    bool available(std::string &why) const
    {
        if (!QFileInfo::exists(program())) {
            why = "no program at " + program().toStdString();
            return false;
        }
        if (!QFileInfo::exists(qor::test::dataDir() + QStringLiteral("/vur.b98"))) {
            why = "no catalogue data in " + qor::test::dataDir().toStdString();
            return false;
        }
        return true;
    }
    QString ini() const { return m_home.filePath(QStringLiteral("xdg/Qorw/qor.ini")); }
    bool start(const QStringList &arguments, const QString &moreSettings = {},
               const QProcessEnvironment &moreEnvironment = {})
    {
        port = freePort();
        qor::test::writeFile(ini(), QStringLiteral("[qor]\r\nCatalog_path=%1\r\nCommand_socket_port=%2\r\n")
                                            .arg(qor::test::dataDir())
                                            .arg(port)
                                            .toUtf8()
                                        + moreSettings.toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("xdg")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(moreEnvironment);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program(), arguments);
        return port != 0 && process.waitForStarted(10000);
    }
    // The reply to the first request once the socket listens, which it does once the
    // start-up is done (a minute at most on a loaded machine).
    QByteArray firstReply(const QByteArray &text)
    {
        QByteArray reply;
        QElapsedTimer t;
        t.start();
        while (reply.isEmpty() && t.elapsed() < 60000 && process.state() == QProcess::Running) {
            reply = request(port, text, 2000);
            if (reply.isEmpty())
                process.waitForFinished(250);
        }
        return reply;
    }
    // Whether the program ended within the deadline (it is killed otherwise).
    bool ended()
    {
        const bool ended = process.waitForFinished(30000);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        return ended;
    }

    QProcess process;
    quint16 port = 0;

private:
    static QString program() { return qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qor"); }
    QTemporaryDir m_home;
};

} // namespace

TEST(ConsoleAlone, QuitOnTheCommandSocketEndsTheProgram)
{
    ChildProgram qor;
    if (std::string why; !qor.available(why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(qor.start({QStringLiteral("/tarv")}));
    const QByteArray reply = qor.firstReply("getra;");
    EXPECT_TRUE(reply.endsWith("OK\r\n")) << "no reply to getra; (" << reply.toStdString() << ")";
    EXPECT_EQ(request(qor.port, "quit;", 10000), QByteArray("OK\r\n"));
    EXPECT_TRUE(qor.ended()) << "the program still runs after quit;";
    EXPECT_EQ(qor.process.exitStatus(), QProcess::NormalExit);
}

// SIGTERM, as the system sends it when the session or the computer shuts down: the program
// ends through its own exit (the settings of the run written, what another program set on the
// socket included), with a normal end, within a deadline.
TEST(ProgramEnd, SigtermEndsTheProgramWithItsSettingsWritten)
{
    ChildProgram qor;
    if (std::string why; !qor.available(why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(qor.start({}, QStringLiteral("Display_welcome_window=0\r\nVersion_product=2115\r\n")));
    ASSERT_EQ(qor.firstReply("setlatitude=12.5;"), QByteArray("OK\r\n"));
    qor.process.terminate();
    EXPECT_TRUE(qor.ended()) << "the program still runs after SIGTERM";
    EXPECT_EQ(qor.process.exitStatus(), QProcess::NormalExit) << "ended by the signal, nothing written";
    EXPECT_EQ(qor.process.exitCode(), 0);
    const QByteArray written = qor::test::readFile(qor.ini());
    EXPECT_TRUE(written.contains("Latitude_d=12\r\n")) << written.left(400).toStdString();
    EXPECT_TRUE(written.contains("Latitude_m=30\r\n")) << written.left(400).toStdString();
}

// An X server of the test's own (Xvfb picks a free display) and a session manager on it
// (tests/support/xsmp_session.py), which the program joins through SESSION_MANAGER.
class Session {
public:
    bool start(std::string &why)
    {
        m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted(5000)) {
            why = "Xvfb cannot start";
            return false;
        }
        while (!m_xvfb.canReadLine() && m_xvfb.waitForReadyRead(60000)) {
        }
        display = QStringLiteral(":") + QString::fromLatin1(m_xvfb.readLine()).trimmed();
        m_manager.start(QStringLiteral("/usr/bin/python3"),
                        {qor::test::sourceDir() + QStringLiteral("/tests/support/xsmp_session.py")});
        while (!m_manager.canReadLine() && m_manager.waitForReadyRead(60000)) {
        }
        address = QString::fromLatin1(m_manager.readLine()).trimmed();
        if (display.size() < 2 || address.isEmpty()) {
            why = "no X server or no session manager";
            return false;
        }
        return true;
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SESSION_MANAGER"), address);
        return env;
    }
    void logout()
    {
        m_manager.write("logout\n");
        m_manager.waitForBytesWritten(5000);
    }
    // What the session manager saw the program do, one step a line (its address read).
    QStringList steps()
    {
        m_manager.waitForFinished(10000);
        return QString::fromLatin1(m_manager.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    ~Session()
    {
        for (QProcess *p : {&m_manager, &m_xvfb}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

    QString display, address;

private:
    QProcess m_xvfb, m_manager;
};

// The desktop session ends (log-out): the session manager asks the program to save, the
// program asks leave to show its questions, ends as its own exit does (the settings written,
// what another program set on the socket included) and tells the manager it is done.
TEST(ProgramEnd, TheSessionsLogOutEndsTheProgramWithItsSettingsWritten)
{
    ChildProgram qor;
    if (std::string why; !qor.available(why))
        GTEST_SKIP() << why;
    Session session;
    std::string why;
    ASSERT_TRUE(session.start(why)) << why;
    ASSERT_TRUE(qor.start({}, QStringLiteral("Display_welcome_window=0\r\nVersion_product=2115\r\n"),
                          session.environment()));
    ASSERT_EQ(qor.firstReply("setlatitude=12.5;"), QByteArray("OK\r\n"));
    session.logout();
    EXPECT_TRUE(qor.ended()) << "the program still runs after the session's end";
    EXPECT_EQ(qor.process.exitStatus(), QProcess::NormalExit);
    const QStringList steps = session.steps();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("registered"), QStringLiteral("interact-request"),
                                         QStringLiteral("interact-done"), QStringLiteral("save-done 1"),
                                         QStringLiteral("closed")}))
        << steps.join(u' ').toStdString();
    const QByteArray written = qor::test::readFile(qor.ini());
    EXPECT_TRUE(written.contains("Latitude_d=12\r\n")) << written.left(400).toStdString();
    EXPECT_TRUE(written.contains("Latitude_m=30\r\n")) << written.left(400).toStdString();
}
