#include "app/timers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor::app;

namespace {
const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}
double hmsToRadians(int h, int m, double s)
{
    return (h + m / 60.0 + s / 3600.0) * M_PI / 12.0;
}
} // namespace

TEST(ClockLabels, JulianDayAndBesselianEpochAtJ2000)
{
    EXPECT_EQ(julianDayLabelText(2451545.0, false, texts()), QStringLiteral("JJ : 2451545.00000"));
    EXPECT_EQ(julianDayLabelText(2451545.0, true, texts()), QStringLiteral("DB : 2000.0012775"));
}

TEST(ClockLabels, SiderealTimeRoundsWithCarry)
{
    struct Row {
        const char *name;
        double radians;
        const char *text;
    } rows[] = {
        {"carry through midnight", hmsToRadians(23, 59, 59.6), "TS : 00:00:00"},
        {"carry into the hour", hmsToRadians(5, 59, 59.7), "TS : 06:00:00"},
        {"plain", hmsToRadians(12, 34, 56.2), "TS : 12:34:56"},
        {"negative angle wraps", -hmsToRadians(1, 0, 0), "TS : 23:00:00"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(siderealTimeLabelText(r.radians, texts()), QString::fromUtf8(r.text)) << r.name;
}

TEST(ClockLabels, DateLabelMarksUniversalTime)
{
    EXPECT_EQ(dateLabelText(QStringLiteral("05/03/2024"), 7, 4, 9.99, false, texts()),
              QStringLiteral("05/03/2024 07:04:09 TU"));
    EXPECT_EQ(dateLabelText(QStringLiteral("2024/03/05"), 23, 0, 0, true, texts()),
              QStringLiteral("2024/03/05 23:00:00"));
}

TEST(ClockLabels, DateColoursFlagAFixedDate)
{
    struct Row {
        const char *name;
        int datePc;
        bool night;
        int local;
        bool buttonFace;
        Colour background;
        Colour text;
    } rows[] = {
        {"PC clock, night", 1, true, 1, false, colours::Red192, colours::Black},
        {"PC clock, local", 1, false, 1, true, 0, colours::Green},
        {"PC clock, UT", 1, false, 0, true, 0, colours::Red128},
        {"fixed date, night", 0, true, 0, false, colours::Red192, colours::DarkGrey},
        {"fixed date, local", 0, false, 1, false, colours::Red, colours::White},
        {"fixed date, UT", 0, false, 0, false, colours::Red, colours::PaleYellow},
    };
    for (const Row &r : rows) {
        const DateLabelColours c = dateLabelColours(r.datePc, r.night, r.local);
        EXPECT_EQ(c.backgroundIsButtonFace, r.buttonFace) << r.name;
        if (!r.buttonFace) {
            EXPECT_EQ(c.background, r.background) << r.name;
        }
        EXPECT_EQ(c.text, r.text) << r.name;
    }
}

namespace {
// Ticks until the first refresh, or -1 when none comes within `limit` ticks.
int ticksToRefresh(const PeriodicRefreshInputs &in, std::int32_t &count, int limit = 4000)
{
    for (int t = 1; t <= limit; ++t)
        if (periodicRefreshDue(in, count))
            return t;
    return -1;
}
} // namespace

TEST(PeriodicRefresh, Rules)
{
    PeriodicRefreshInputs horizon;
    horizon.displayHorizon = 1;
    horizon.refreshValue = 300;

    PeriodicRefreshInputs fixedDate = horizon;
    fixedDate.datePcTime = 0;

    PeriodicRefreshInputs nothing;

    PeriodicRefreshInputs satellitesNoFile;
    satellitesNoFile.displayArtificialSatellites = 1;
    satellitesNoFile.refreshArtsatValue = 5;
    satellitesNoFile.solsysAc = 1;
    satellitesNoFile.refreshAcValue = 5;
    satellitesNoFile.refreshAcIndex = 0;

    PeriodicRefreshInputs satellites = satellitesNoFile;
    satellites.satelliteFileCount = 2;

    PeriodicRefreshInputs acSlowest;
    acSlowest.solsysAc = 1;
    acSlowest.refreshAcIndex = 9;
    acSlowest.refreshAcValue = 1800;
    acSlowest.computedAsteroidCometCount = 1000000;

    PeriodicRefreshInputs acCrowded;
    acCrowded.solsysAc = 1;
    acCrowded.refreshAcIndex = 0;
    acCrowded.refreshAcValue = 5;
    acCrowded.computedAsteroidCometCount = 150;

    PeriodicRefreshInputs acFew = acCrowded;
    acFew.computedAsteroidCometCount = 20;

    struct Row {
        const char *name;
        PeriodicRefreshInputs in;
        int ticks;
    } rows[] = {
        {"horizon every Refresh_value seconds", horizon, 300},
        {"a fixed date never counts", fixedDate, -1},
        {"nothing periodic shown", nothing, -1},
        {"satellites with an empty list block the asteroid rule", satellitesNoFile, -1},
        {"satellites with files", satellites, 5},
        {"slowest level whatever the count", acSlowest, 1800},
        {"150 objects wait for the 200-object level", acCrowded, 30},
        {"few objects refresh at the chosen period", acFew, 5},
    };
    for (const Row &r : rows) {
        std::int32_t count = 0;
        EXPECT_EQ(ticksToRefresh(r.in, count), r.ticks) << r.name;
    }
}

TEST(PeriodicRefresh, CountGoesOnWhileBlockedBySatellitesWithoutFiles)
{
    PeriodicRefreshInputs in;
    in.displayArtificialSatellites = 1;
    in.refreshArtsatValue = 10;
    in.satelliteFileCount = 0;
    std::int32_t count = 0;
    EXPECT_EQ(ticksToRefresh(in, count, 100), -1);
    EXPECT_EQ(count, 100) << "the count goes on while nothing refreshes";
}

TEST(PeriodicRefresh, CountNeverWraps)
{
    PeriodicRefreshInputs in;
    in.displayArtificialSatellites = 1;
    std::int32_t count = INT32_MAX - 1;
    periodicRefreshDue(in, count);
    periodicRefreshDue(in, count);
    EXPECT_EQ(count, INT32_MAX);
    count = 40000; // beyond a 16-bit count: the tick keeps running
    periodicRefreshDue(in, count);
    EXPECT_EQ(count, 40001);
}

TEST(MinuteTick, VersionCheckOncePerRunAndWeekly)
{
    std::int16_t done = 0;
    double next = 0;
    EXPECT_TRUE(versionCheckDue(done, true, 2460000.5, next));
    EXPECT_EQ(done, -1);
    EXPECT_DOUBLE_EQ(next, 2460007.5);
    EXPECT_FALSE(versionCheckDue(done, true, 2460010.5, next)) << "once per run";

    done = 0;
    EXPECT_FALSE(versionCheckDue(done, true, 2460003.5, next)) << "within the week";
    done = 0;
    EXPECT_FALSE(versionCheckDue(done, false, 2460100.5, next));
    EXPECT_EQ(done, -1) << "offline: not retried in this run";
    EXPECT_FALSE(versionCheckDue(done, true, 2460100.5, next));
}

TEST(BlinkTick, SixStepsThenStop)
{
    std::int16_t count = 6;
    int toggles = 0;
    int ticks = 0;
    while (++ticks < 20 && blinkStep(count))
        ++toggles;
    EXPECT_EQ(toggles, 6);
    EXPECT_EQ(ticks, 7) << "the seventh tick stops the timer";
}

TEST(FastPlanetTick, IntervalBySizeOfTheDisc)
{
    EXPECT_EQ(fastPlanetIntervalMs(800, 200), 30000);
    EXPECT_EQ(fastPlanetIntervalMs(800, 201), 10000);
}
