#pragma once
// An indiserver with simulators (by default the telescope and the focuser), run as a child
// process on a free port of 127.0.0.1 with a private HOME and its own local socket, for the
// INDI tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace qor::test {

class IndiServerProcess {
public:
    static int FreePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    // True once an INDI server on the port answers a property request with a definition.
    static bool Answers(int port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (!socket.waitForConnected(200))
            return false;
        socket.write("<getProperties version='1.7'/>\n");
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (!got.contains("<def") && t.elapsed() < 1000 && socket.waitForReadyRead(200))
            got += socket.readAll();
        return got.contains("<def");
    }

    explicit IndiServerProcess(QStringList drivers = {QStringLiteral("indi_simulator_telescope"),
                                                      QStringLiteral("indi_simulator_focus")})
    {
        installed = !QStandardPaths::findExecutable(QStringLiteral("indiserver")).isEmpty();
        if (!installed)
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral("indiserver"));
        // The server also binds a local socket, by default one name for the whole machine: a
        // second server running at the same time (a parallel test) exits on it right after its
        // TCP port has started listening. Each server gets its own name. The free port is free
        // only when asked: another program may take it before the server binds it, and the
        // server exits too. Ready means our own server still runs and answers; otherwise
        // another port is tried.
        for (int attempt = 0; attempt < 3 && !running; ++attempt) {
            stop();
            port = FreePort();
            m_process.setArguments(QStringList{QStringLiteral("-u"), m_home.filePath(QStringLiteral("indiserver")),
                                               QStringLiteral("-p"), QString::number(port)}
                                   + drivers);
            m_process.start();
            bool up = false;
            if (m_process.waitForStarted(5000)) {
                QElapsedTimer t;
                t.start();
                while (m_process.state() == QProcess::Running && !(up = Answers(port)) && t.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            running = up && m_process.state() == QProcess::Running;
        }
    }
    ~IndiServerProcess() { stop(); }
    IndiServerProcess(const IndiServerProcess &) = delete;
    IndiServerProcess &operator=(const IndiServerProcess &) = delete;

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QString home() const { return m_home.path(); }

    int port = 0;
    bool installed = false;
    bool running = false;

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

} // namespace qor::test
