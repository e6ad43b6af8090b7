#pragma once
// The cameras' loopback HTTP peer (tests/support/camera_http_sim.py) as a child process: its
// port, the requests it answered, and its command input.
#include "support/testsupport.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

namespace qor::test {

class CameraHttpSim {
public:
    CameraHttpSim()
    {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({sourceDir() + QStringLiteral("/tests/support/camera_http_sim.py")});
        m_process.start();
        if (m_process.waitForStarted(10000) && QTest::qWaitFor([this] { return m_process.canReadLine(); }, 60000))
            port = m_process.readLine().trimmed().toInt();
    }
    ~CameraHttpSim()
    {
        m_process.closeWriteChannel();
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString url(const QString &path, const QString &userInfo = {}) const
    {
        return QStringLiteral("http://") + (userInfo.isEmpty() ? QString() : userInfo + u'@')
            + QStringLiteral("127.0.0.1:%1%2").arg(port).arg(path);
    }
    // The request lines so far ("<path> <status>").
    QStringList requests()
    {
        read();
        return m_lines;
    }
    void command(const QString &line)
    {
        const int before = int(m_lines.count(QStringLiteral("ok")));
        m_process.write((line + u'\n').toUtf8());
        (void)QTest::qWaitFor([&] { return read(), m_lines.count(QStringLiteral("ok")) > before; }, 10000);
    }
    bool waitForRequest(const QString &line, int count = 1, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return read(), m_lines.count(line) >= count; }, ms);
    }

    int port = 0;

private:
    void read()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine().trimmed());
    }
    QProcess m_process;
    QStringList m_lines;
};

} // namespace qor::test
