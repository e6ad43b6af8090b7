// Setting the PC clock from the GPS through timedated, against python3-dbusmock's timedated on
// a private bus standing in for the system bus.
#include "options/gpsreader.h"
#include "support/testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;

namespace {

struct MockTimedated {
    QProcess bus, mock;
    QString address;
    QTemporaryDir dir;
    QString log;

    bool start(bool ntp)
    {
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        if (!bus.waitForReadyRead(10000))
            return false;
        address = QString::fromLocal8Bit(bus.readLine()).trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLocal8Bit());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        mock.setProcessEnvironment(env);
        log = dir.path() + QStringLiteral("/calls.log");
        mock.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("-l"), log,
                    QStringLiteral("--template"), QStringLiteral("timedated"), QStringLiteral("--parameters"),
                    ntp ? QStringLiteral("{\"NTP\": true}") : QStringLiteral("{\"NTP\": false}")});
        QDBusConnection connection = QDBusConnection::systemBus();
        for (int i = 0; i < 100; ++i) {
            if (connection.isConnected()
                && connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.timedate1")))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    ~MockTimedated()
    {
        mock.kill();
        mock.waitForFinished(3000);
        bus.kill();
        bus.waitForFinished(3000);
    }
};

bool available()
{
    return QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/dbusmock/templates/timedated.py"))
        && !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

// One test program per bus: the system-bus address is read once per process.
TEST(Timedated, SetTimeReceivesTheGpsInstantInMicroseconds)
{
    if (!available())
        GTEST_SKIP() << "python3-dbusmock or dbus is not installed";
    MockTimedated timedated;
    ASSERT_TRUE(timedated.start(false));
    NmeaDateTime t;
    t.day = 23;
    t.month = 3;
    t.year = 1994;
    t.hour = 12;
    t.minute = 35;
    t.second = 19;
    EXPECT_EQ(SetSystemClockUtc(t), ClockSetResult::Set);
    QThread::msleep(200);
    const QByteArray calls = test::readFile(timedated.log);
    // 1994-03-23 12:35:19 UTC = 764426119 s since 1970.
    EXPECT_TRUE(calls.contains("SetTime 764426119000000")) << calls.toStdString();

    // With NTP switched on the clock is left alone.
    QDBusInterface timedate(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                            QStringLiteral("org.freedesktop.timedate1"), QDBusConnection::systemBus());
    timedate.call(QStringLiteral("SetNTP"), true, false);
    EXPECT_EQ(SetSystemClockUtc(t), ClockSetResult::NtpActive);
    QThread::msleep(200);
    EXPECT_EQ(test::readFile(timedated.log).count("SetTime "), 1);
}

} // namespace
