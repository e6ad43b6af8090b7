#pragma once
// The pty mount simulator (qor_mount_simulator, next to the test program) run as a child
// process: its slave path and the bytes it received, from its log.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

namespace qor::test {

class MountSimulatorProcess {
public:
    explicit MountSimulatorProcess(const QStringList &args)
    {
        m_log = m_dir.filePath(QStringLiteral("sim.log"));
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/qor_mount_simulator"));
        m_process.setArguments(args + QStringList{QStringLiteral("--log"), m_log});
        m_process.start();
        if (m_process.waitForReadyRead(5000))
            m_path = QString::fromLatin1(m_process.readLine()).trimmed();
    }
    ~MountSimulatorProcess()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    QString path() const { return m_path; }
    QProcess &process() { return m_process; }
    QString log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // The commands received, in order.
    QStringList received() const
    {
        QStringList out;
        for (const QString &line : log().split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("R ")))
                out << line.mid(2);
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
    QString m_path;
};

} // namespace qor::test
