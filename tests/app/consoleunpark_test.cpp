// The console's Unpark button in the running program: the mount leaves its park, tracks, and
// is slewed to its rest position, 310 degrees of azimuth (from the north through the east) and
// 28 degrees of altitude at the chart's instant and site, sent as a J2000 place; then its
// tracking is switched off. The program runs offscreen against the observatory simulator;
// every command is a click. The place the program sends is checked with Meeus' formulae.
#include "observatory/wiring/observatoryservice.h"
#include "observatory/link/crypto.h"
#include "observatory/windows/tarvwindow.h"
#include "app/consoleprogram.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace qor;
using qor::test::RunningProgram;

namespace {

constexpr int kWait = 60000; // bounded, generous: the machine may be loaded
constexpr double kDeg = M_PI / 180.0;

// J2000 mean place to the mean place of date (Meeus, "Astronomical Algorithms", 2nd ed.,
// eq. 21.3 and 21.4), radians.
void precessFromJ2000(double jd, double ra0, double de0, double &ra, double &de)
{
    const double t = (jd - 2451545.0) / 36525.0;
    const double arcsec = kDeg / 3600.0;
    const double zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t * t * t) * arcsec;
    const double z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t * t * t) * arcsec;
    const double theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t * t * t) * arcsec;
    const double a = std::cos(de0) * std::sin(ra0 + zeta);
    const double b = std::cos(theta) * std::cos(de0) * std::cos(ra0 + zeta) - std::sin(theta) * std::sin(de0);
    const double c = std::sin(theta) * std::cos(de0) * std::cos(ra0 + zeta) + std::cos(theta) * std::sin(de0);
    ra = std::atan2(a, b) + z;
    de = std::asin(c);
}

// Mean sidereal time at Greenwich (Meeus eq. 12.4), radians.
double greenwichSiderealTime(double jd)
{
    const double t = (jd - 2451545.0) / 36525.0;
    const double deg = 280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * t * t - t * t * t / 38710000.0;
    return std::fmod(deg, 360.0) * kDeg;
}

class ConsoleUnpark : public test::ConsoleProgram {
public:
    ConsoleUnpark()
    {
        sim = std::make_unique<test::ObservatorySim>(QStringList{QStringLiteral("--time-scale"), QStringLiteral("50")});
    }
    QString extraSettings() const override
    {
        if (!sim->started())
            return {};
        QString s = simulatorSettings();
        s += QStringLiteral("Tarv_confirm_critical_actions=0\r\n");
        s += QStringLiteral("Tarv_connect_password=")
             + observatory::Pc1EncryptText(QString::fromLatin1(observatory::kLegacyCredentialKey), QStringLiteral("secret"))
             + QStringLiteral("\r\n");
        return s;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sim->started());
        RunningProgram::SetUp();
    }
    // The frames of the mount's socket the simulator received, in order.
    QStringList mountFrames() const
    {
        QStringList out;
        for (const QString &f : sim->frames())
            if (f.size() > 2 && f[1] == u'<' && f.mid(2).startsWith(u"tarv_cmd_mount"))
                out << f.mid(2);
        return out;
    }
};

} // namespace

TEST_F(ConsoleUnpark, TheMountIsSlewedToItsRestPositionAtTheChartInstant)
{
    observatory::TarvWindow &c = console();
    QTest::mouseClick(c.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return c.disconnectButton()->isEnabled() && c.lamp(29)->state() == observatory::LampGreen; },
                              kWait))
        << c.messages()->toPlainText().toStdString();
    auto *park = c.findChild<QPushButton *>(QStringLiteral("cmdMountPark"));
    auto *unpark = c.findChild<QPushButton *>(QStringLiteral("cmdMountUnpark"));
    ASSERT_NE(park, nullptr);
    ASSERT_NE(unpark, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return park->isEnabled(); }, kWait));
    QTest::mouseClick(park, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return c.lamp(30)->state() == observatory::LampGreen; }, kWait)) << "parked";

    const int before = int(mountFrames().size());
    QTest::mouseClick(unpark, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return mountFrames().mid(before).contains(QStringLiteral("tarv_cmd_mount_track_off;$")); },
                              kWait))
        << mountFrames().mid(before).join(u' ').toStdString() << "\n"
        << c.messages()->toPlainText().toStdString();
    const QStringList sent = mountFrames().mid(before);
    ASSERT_EQ(sent.size(), 4) << sent.join(u' ').toStdString();
    EXPECT_EQ(sent[0], QStringLiteral("tarv_cmd_mount_unpark;$"));
    EXPECT_EQ(sent[1], QStringLiteral("tarv_cmd_mount_track_on;$"));
    EXPECT_EQ(sent[3], QStringLiteral("tarv_cmd_mount_track_off;$"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^tarv_cmd_mount_slew;(-?\\d+\\.\\d{7});(-?\\d+\\.\\d{7});\\$$")).match(sent[2]);
    ASSERT_TRUE(m.hasMatch()) << sent[2].toStdString();

    // The J2000 place sent, seen from the chart's site at its instant (2024-01-15 21:00 UT).
    const double jd = 2460325.375;
    double ra = 0, de = 0;
    precessFromJ2000(jd, m.captured(1).toDouble() * 15.0 * kDeg, m.captured(2).toDouble() * kDeg, ra, de);
    const vur::ObserverSite site = app->site();
    const double hourAngle = greenwichSiderealTime(jd) - site.Longitude - ra;
    const double phi = site.Latitude;
    const double fromSouth = std::atan2(std::sin(hourAngle), std::cos(hourAngle) * std::sin(phi) - std::tan(de) * std::cos(phi));
    const double altitude = std::asin(std::sin(phi) * std::sin(de) + std::cos(phi) * std::cos(de) * std::cos(hourAngle));
    const double azimuth = std::remainder(fromSouth / kDeg + 180.0, 360.0);
    // Mean sidereal time and mean places: nutation and aberration stay below 0.02 degree.
    EXPECT_NEAR(azimuth, 310.0 - 360.0, 0.05);
    EXPECT_NEAR(altitude / kDeg, 28.0, 0.05);
}
