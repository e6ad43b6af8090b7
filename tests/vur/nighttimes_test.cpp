// The night of an instant and the Sun's times for it: the night rule by hand, the times
// against PyEphem with the same definition (the Sun's centre at -0 deg 50': its upper limb
// on the refracted horizon, no further refraction) on a theory file written for the test.
#include "pyephem.h"
#include "theoryfixture.h"

#include "vur/nighttimes.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

constexpr double Pi = 3.14159265358979323846;

vur::DateRecord date(int y, int mo, int d, int h, int mi)
{
    vur::DateRecord r;
    r.Year = std::int16_t(y);
    r.Month = std::int16_t(mo);
    r.Day = std::int16_t(d);
    r.Hour = std::int16_t(h);
    r.Minute = std::int16_t(mi);
    return r;
}

TEST(NightDate, LocalNoonSeparatesTheNights)
{
    vur::ObserverSite paris;
    paris.TimeZone = 2.0;
    struct Row {
        const char *name;
        vur::DateRecord utc;
        int day, month, year;
    } rows[] = {
        {"11:59 local", date(2024, 6, 2, 9, 59), 2, 6, 2024},
        {"23:00 local the evening before", date(2024, 6, 1, 21, 0), 2, 6, 2024},
        {"12:00 local", date(2024, 6, 2, 10, 0), 3, 6, 2024},
        {"01:00 local, still 31 December in UT", date(2024, 12, 31, 23, 0), 1, 1, 2025},
    };
    for (const Row &r : rows) {
        vur::DateRecord night;
        EXPECT_EQ(vur::GetNightDate(r.utc, paris, night), 1);
        EXPECT_EQ(night.Day, r.day) << r.name;
        EXPECT_EQ(night.Month, r.month) << r.name;
        EXPECT_EQ(night.Year, r.year) << r.name;
        EXPECT_EQ(night.Hour, 0) << r.name;
    }
}

TEST(NightTimesInputs, TheSunWithoutAPlaceIsNeverUp)
{
    vur::ObserverSite site;
    std::int16_t status = 0;
    double rise = 1, transit = 1, set = 1;
    vur::ComputeNightTimes(-1, 2460462.5, site, vur::SunPlaceAt{}, status, rise, transit, set);
    EXPECT_EQ(status, -1);
    vur::ComputeNightTimes(-1, 2460462.5, site, "/no/such/vur.b98", status, rise, transit, set);
    EXPECT_EQ(status, -1);
}

// 2024 and early 2025.
struct NightRange {
    static constexpr double First = 2460300.5, Last = 2460720.5;
};
class NightTimes : public qor::test::TheoryFileTest<NightRange> {};

TEST_F(NightTimes, LocalTimesAgainstPyEphem)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Site {
        const char *name;
        double latitude, eastLongitude, zone;
    };
    // Paris in winter and summer time; far east and far west, where the local times wrap
    // round midnight from the UT times (+12 h and -10 h).
    const Site sites[] = {{"Paris, winter", 48.85, 2.35, 1.0}, {"Paris, summer", 48.85, 2.35, 2.0},
                          {"Sydney", -33.87, 151.21, 10.0},   {"170 E", -15.0, 170.0, 12.0},
                          {"Honolulu", 21.31, -157.86, -10.0}};
    // Chart instants (UT) of evenings through the year.
    const double instants[] = {2460330.3, 2460400.8, 2460462.85, 2460540.2, 2460600.9, 2460680.6};
    std::ostringstream input;
    input.precision(12);
    struct Case {
        const Site *site;
        double instant;
        double morningUt0; // 0 h UT of the night's date
    };
    std::vector<Case> cases;
    for (const Site &s : sites)
        for (double jd : instants) {
            vur::ObserverSite site;
            site.TimeZone = s.zone;
            vur::DateRecord ut, night;
            vur::JulianDay2Date(jd, 1, ut);
            vur::GetNightDate(ut, site, night);
            const double day = vur::Date2JulianDay(night);
            cases.push_back({&s, jd, day});
            input << s.latitude << ' ' << s.eastLongitude << ' ' << day << '\n';
        }
    bool ok = false;
    // The rise, transit and set of the UT day of the night's date.
    const std::string out = qor::test::runPyEphem(
        "import ephem, sys\n"
        "for line in sys.stdin:\n"
        "  lat, lon, day = line.split()\n"
        "  start = ephem.Date(float(day) - 2415020.0)\n"
        "  o = ephem.Observer(); o.lat = lat; o.lon = lon; o.elevation = 0\n"
        "  o.pressure = 0; o.horizon = '-0:50'\n"
        "  s = ephem.Sun()\n"
        "  r = float(o.next_rising(s, start=start, use_center=True)) + 2415020.0\n"
        "  t = float(o.next_transit(s, start=start)) + 2415020.0\n"
        "  e = float(o.next_setting(s, start=start, use_center=True)) + 2415020.0\n"
        "  print(r, t, e)\n",
        input.str(), ok);
    ASSERT_TRUE(ok);
    std::istringstream lines(out);
    double worst = 0;
    for (const Case &c : cases) {
        double expected[3];
        lines >> expected[0] >> expected[1] >> expected[2];
        vur::ObserverSite site;
        site.Latitude = c.site->latitude * Pi / 180;
        site.Longitude = -c.site->eastLongitude * Pi / 180;
        site.TimeZone = c.site->zone;
        std::int16_t status = 1;
        double local[3], ut[3];
        vur::ComputeNightTimes(-1, c.instant, site, file().c_str(), status, local[0], local[1], local[2]);
        ASSERT_EQ(status, 0) << c.site->name;
        vur::ComputeNightTimes(0, c.instant, site, file().c_str(), status, ut[0], ut[1], ut[2]);
        const char *what[] = {"rise", "transit", "set"};
        for (int k = 0; k < 3; ++k) {
            // PyEphem's event after 0 h UT; the UT time of day of RiseSet.
            const double ephemHours = std::fmod((expected[k] - c.morningUt0) * 24.0, 24.0);
            const double gotHours = ut[k] * 24.0 / (2 * Pi);
            const double seconds = std::abs(std::remainder(gotHours - ephemHours, 24.0)) * 3600.0;
            worst = std::max(worst, seconds);
            EXPECT_LT(seconds, 30.0) << c.site->name << ' ' << what[k] << " day " << c.morningUt0;
            // The legal time: the zone added and wrapped once into 0..24 h.
            const double legal = std::fmod(ephemHours + c.site->zone + 24.0, 24.0);
            const double gotLegal = local[k] * 24.0 / (2 * Pi);
            EXPECT_GE(gotLegal, 0.0);
            EXPECT_LT(gotLegal, 24.0);
            EXPECT_LT(std::abs(std::remainder(gotLegal - legal, 24.0)) * 3600.0, 30.0)
                << c.site->name << ' ' << what[k] << " legal";
        }
    }
    std::printf("largest difference from PyEphem: %.1f s\n", worst);
}

TEST_F(NightTimes, PolarNightAndMidnightSun)
{
    vur::ObserverSite north;
    north.Latitude = 78.0 * Pi / 180;
    north.Longitude = -15.0 * Pi / 180;
    north.TimeZone = 1.0;
    std::int16_t status = 0;
    double rise = 0, transit = 0, set = 0;
    vur::ComputeNightTimes(-1, 2460665.5, north, file().c_str(), status, rise, transit, set); // 21 December
    EXPECT_EQ(status, -1);
    vur::ComputeNightTimes(-1, 2460482.5, north, file().c_str(), status, rise, transit, set); // 21 June
    EXPECT_EQ(status, 1);
}

} // namespace
