// Setting the PC clock from the GPS through timedated, against python3-dbusmock's timedated on
// a private bus standing in for the system bus.
#include "options/gpsreader.h"
#include "support/privatebus.h"
#include "support/testsupport.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QThread>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;

namespace {

// One test program per bus: the system-bus address is read once per process.
TEST(Timedated, SetTimeReceivesTheGpsInstantInMicroseconds)
{
    if (!test::MockSystemService::available(QStringLiteral("timedated")))
        GTEST_SKIP() << "python3-dbusmock or dbus is not installed";
    test::MockSystemService timedated;
    ASSERT_TRUE(timedated.start(QStringLiteral("timedated"), QStringLiteral("org.freedesktop.timedate1"),
                                QStringLiteral("{\"NTP\": false}")));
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
