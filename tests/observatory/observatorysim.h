#pragma once
// The observatory simulator (tests/support/observatory_sim.py) as a child process: its ports,
// its frame log and its command input.
#include "core/settings/paramstore.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace qor::test {

class ObservatorySim {
public:
    explicit ObservatorySim(const QStringList &args)
    {
        m_log = m_dir.filePath(QStringLiteral("frames.log"));
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments(QStringList{sourceDir() + QStringLiteral("/tests/support/observatory_sim.py"),
                                           QStringLiteral("--log"), m_log} + args);
        m_process.start();
        // A loaded machine can take a while to start an interpreter.
        if (m_process.waitForStarted(10000) && QTest::qWaitFor([this] { return m_process.canReadLine(); }, 90000))
            ports = QJsonDocument::fromJson(m_process.readLine()).object();
    }
    ~ObservatorySim()
    {
        m_process.closeWriteChannel();
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool started() const { return ports.contains(QStringLiteral("c1")); }
    int port(const char *name) const { return ports.value(QLatin1String(name)).toInt(); }
    // The console's settings pointed at the simulator: the local network's 127.0.0.1, the
    // ports of controllers 1 and 2, the PC and the temperature server, a poll a second.
    void pointAt(core::ParamStore &params) const
    {
        params.set(core::IntKey::Tarv_local_network, 1);
        params.set(core::LngKey::Tarv_port_1, port("c1"));
        params.set(core::LngKey::Tarv_port_2, port("c2"));
        params.set(core::LngKey::Tarv_port_pc, port("pc"));
        params.set(core::LngKey::Tarv_tempserver_port, port("udp"));
        params.set(core::IntKey::Tarv_poll_interval, 1);
    }
    void command(const QString &line)
    {
        m_process.write((line + u'\n').toLatin1());
        (void)QTest::qWaitFor([this] { return m_process.canReadLine(); }, 20000);
        m_process.readLine();
    }
    QStringList frames() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    QJsonObject ports;

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
};

} // namespace qor::test
