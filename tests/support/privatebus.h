#pragma once
// Private D-Bus buses for tests, with nothing started on demand on them, and python3-dbusmock
// templates standing in for system services on such a bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace qor::test {

inline bool dbusDaemonAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

// Waits up to timeoutMs for name to own a place on the bus at address.
inline bool waitForBusName(const QString &address, const QString &name, int timeoutMs = 10000)
{
    QDBusConnection probe = QDBusConnection::connectToBus(address, QStringLiteral("qor-test-probe"));
    QElapsedTimer clock;
    clock.start();
    bool found = false;
    while (!found && clock.elapsed() < timeoutMs) {
        found = probe.isConnected() && probe.interface()->isServiceRegistered(name);
        if (!found)
            QThread::msleep(50);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("qor-test-probe"));
    return found;
}

// A bus daemon of its own (at most 10 minutes). The daemon runs under a shell that stops it
// when its input closes: when this object goes, or, after outliveProcess(), when the test
// program ends (GLib clients such as libsecret end their process when their bus goes away).
class PrivateBus {
public:
    PrivateBus() : m_process(std::make_unique<QProcess>())
    {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        f.close();
        m_process->start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("timeout 600 dbus-daemon --config-file=\"$1\" --nofork --print-address=1 & "
                                         "p=$!; cat >/dev/null; kill $p; wait"),
                          QStringLiteral("sh"), config});
        if (m_process->waitForStarted(5000) && m_process->waitForReadyRead(60000))
            address = QString::fromLocal8Bit(m_process->readLine()).trimmed();
    }
    ~PrivateBus()
    {
        if (!m_process)
            return;
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    // Leaves the daemon running until the test program ends.
    void outliveProcess() { (void)m_process.release(); }

    QString address; // empty when the daemon did not start

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
};

// A python3-dbusmock template on a private bus taken as this process's system bus (Qt reads
// its address once per process, so one such bus per test program).
class MockSystemService {
public:
    static bool available(const QString &templateName)
    {
        return dbusDaemonAvailable()
            && QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/dbusmock/templates/") + templateName
                                 + QStringLiteral(".py"));
    }
    // Starts the template; true once busName is on the bus.
    bool start(const QString &templateName, const QString &busName, const QString &parameters = {})
    {
        if (bus.address.isEmpty())
            return false;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.toLocal8Bit());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address);
        mock.setProcessEnvironment(env);
        log = m_dir.filePath(QStringLiteral("calls.log"));
        QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                         QStringLiteral("-l"), log, QStringLiteral("--template"), templateName};
        if (!parameters.isEmpty())
            args << QStringLiteral("--parameters") << parameters;
        mock.start(QStringLiteral("/usr/bin/python3"), args);
        return waitForBusName(bus.address, busName);
    }
    void stopMock()
    {
        mock.kill();
        mock.waitForFinished(3000);
    }
    ~MockSystemService() { stopMock(); }

    PrivateBus bus;
    QProcess mock;
    QString log;

private:
    QTemporaryDir m_dir;
};

// Sets the global state (NMState: 20 disconnected, 70 connected...) of python3-dbusmock's
// NetworkManager on this process's system bus.
inline bool setNetworkManagerState(uint state)
{
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("/org/freedesktop"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("SetGlobalConnectionState"));
    set << state;
    return QDBusConnection::systemBus().call(set, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace qor::test
