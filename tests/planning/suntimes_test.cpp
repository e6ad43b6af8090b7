// The Sun's nine times, the bodies' rise, transit and set and the night's Sun against
// PyEphem run at test time with the same definitions: rise and set of the Sun's upper limb
// on the refracted horizon (its centre at -0 deg 50'), the planets' centre at -0 deg 34',
// the Moon's upper limb at -0 deg 34' seen from the site, and the twilight depths crossed
// by the Sun's centre without refraction. The theory file is written for the test.
#include "pyephem.h"
#include "theoryfixture.h"

#include "planning/visibility/suntimes.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using qor::planning::BodyEphemeris;
using qor::planning::ComputeBodyRiseSet;
using qor::planning::ComputeSunTimes;
using qor::planning::SunTimes;
using qor::planning::TheoryFileEphemeris;

constexpr double Pi = 3.14159265358979323846;

struct Range2024 {
    static constexpr double First = 2460290.5, Last = 2460700.5;
};
class SunTimesTest : public qor::test::TheoryFileTest<Range2024> {};

vur::DateRecord dayOf(double jd)
{
    vur::DateRecord d;
    vur::JulianDay2Date(jd, 0, d);
    return d;
}

// PyEphem's events of one body in a 24-hour window, as Julian days (-1 none): rise,
// transit, set. Input lines: lat lon windowStart body horizon useCentre.
const char *kEventsScript =
    "import ephem, sys\n"
    "bodies = [ephem.Sun, ephem.Mercury, ephem.Venus, ephem.Mars, ephem.Jupiter, ephem.Saturn,\n"
    "          ephem.Uranus, ephem.Neptune, ephem.Pluto, ephem.Moon]\n"
    "for line in sys.stdin:\n"
    "  lat, lon, start, body, horizon, centre = line.split()\n"
    "  start = float(start); d0 = ephem.Date(start - 2415020.0)\n"
    "  o = ephem.Observer(); o.lat = lat; o.lon = lon; o.elevation = 0\n"
    "  o.pressure = 0; o.horizon = horizon\n"
    "  b = bodies[int(body)]()\n"
    "  out = []\n"
    "  for f in (o.next_rising, o.next_transit, o.next_setting):\n"
    "    try:\n"
    "      if f == o.next_transit: t = float(f(b, start=d0)) + 2415020.0\n"
    "      else: t = float(f(b, start=d0, use_center=(centre == '1'))) + 2415020.0\n"
    "      out.append(t if t < start + 1.0 else -1)\n"
    "    except (ephem.NeverUpError, ephem.AlwaysUpError):\n"
    "      out.append(-1)\n"
    "  print(' '.join(repr(x) for x in out))\n";

// A day on which the body only grazes the crossed altitude (its upper or lower culmination
// within `margin` degrees of it): the crossing then moves by many minutes for a hundredth
// of a degree, and whether it falls before or after midnight is a matter of arc seconds.
bool grazing(const BodyEphemeris &e, int body, double jd, double latitudeDeg, double altitudeDeg, double margin)
{
    qor::planning::BodyArrays a;
    if (!e(jd, a))
        return false;
    const double dec = a.dec[std::size_t(body)] * 180 / Pi;
    const double upper = 90 - std::abs(latitudeDeg - dec);
    const double lower = std::abs(latitudeDeg + dec) - 90;
    return std::abs(upper - altitudeDeg) < margin || std::abs(lower - altitudeDeg) < margin;
}

struct Site {
    const char *name;
    double latitude, eastLongitude, zone;
};

vur::ObserverSite siteOf(const Site &s)
{
    vur::ObserverSite site;
    site.Latitude = s.latitude * Pi / 180;
    site.Longitude = -s.eastLongitude * Pi / 180;
    site.TimeZone = s.zone;
    return site;
}

TEST_F(SunTimesTest, NineTimesAgainstPyEphemOverAYear)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    const Site sites[] = {{"48 N Paris", 48.85, 2.35, 1.0},
                          {"34 S Cape Town", -33.92, 18.42, 2.0},
                          {"65 N Oulu", 65.01, 25.47, 2.0},
                          {"69.6 N Tromso", 69.65, 18.96, 1.0},
                          {"40 N west", 40.0, -105.0, -7.0}};
    std::vector<double> dates; // 0 h of local dates through 2024, with both solstices
    for (double jd = 2460310.5; jd < 2460676.5; jd += 13.0)
        dates.push_back(jd);
    dates.push_back(2460482.5); // 21 June 2024
    dates.push_back(2460665.5); // 21 December 2024
    struct Case {
        const Site *site;
        double date;
        int what; // 0 standard, 1..3 depths -18, -12, -6
    };
    std::vector<Case> cases;
    std::ostringstream input;
    input.precision(12);
    const char *horizons[] = {"-0:50", "-18", "-12", "-6"};
    for (const Site &s : sites)
        for (double date : dates)
            for (int what = 0; what < 4; ++what) {
                cases.push_back({&s, date, what});
                input << s.latitude << ' ' << s.eastLongitude << ' ' << date - s.zone / 24.0 << " 0 "
                      << horizons[what] << " 1\n";
            }
    bool ok = false;
    const std::string out = qor::test::runPyEphem(kEventsScript, input.str(), ok);
    ASSERT_TRUE(ok);
    std::istringstream lines(out);
    const BodyEphemeris ephemeris = TheoryFileEphemeris(file());
    double worst = 0;
    int compared = 0;
    for (std::size_t i = 0; i < cases.size(); i += 4) {
        const Case &c = cases[i];
        const vur::ObserverSite site = siteOf(*c.site);
        const SunTimes t = ComputeSunTimes(dayOf(c.date), -1, site, ephemeris);
        const double start = c.date - c.site->zone / 24.0;
        const double depthOf[4] = {-50.0 / 60, -18, -12, -6};
        for (int what = 0; what < 4; ++what) {
            double e[3];
            lines >> e[0] >> e[1] >> e[2];
            if (grazing(ephemeris, 0, start + 0.5, c.site->latitude, depthOf[what], 0.3))
                continue;
            double got[3];
            const char *names[3];
            if (what == 0) {
                got[0] = t.rise, got[1] = t.transit, got[2] = t.set;
                names[0] = "rise", names[1] = "transit", names[2] = "set";
            } else {
                const double *m[] = {nullptr, &t.astronomicalMorningStart, &t.nauticalMorningStart, &t.civilMorningStart};
                const double *v[] = {nullptr, &t.astronomicalEveningEnd, &t.nauticalEveningEnd, &t.civilEveningEnd};
                got[0] = *m[what], got[1] = -2, got[2] = *v[what];
                names[0] = "morning start", names[2] = "evening end";
            }
            for (int k = 0; k < 3; ++k) {
                if (got[k] == -2)
                    continue;
                const std::string row = std::string(c.site->name) + ' ' + horizons[what] + ' ' + names[k]
                                        + " date " + std::to_string(c.date);
                if (e[k] < 0) {
                    EXPECT_LT(got[k], 0) << row << ": PyEphem has none";
                    continue;
                }
                ASSERT_GE(got[k], 0) << row << ": PyEphem has " << e[k];
                const double expectedAngle = (e[k] - start) * 2 * Pi;
                const double seconds = std::abs(got[k] - expectedAngle) * 86400.0 / (2 * Pi);
                worst = std::max(worst, seconds);
                ++compared;
                EXPECT_LT(seconds, 60.0) << row << " expected " << expectedAngle << " got " << got[k];
            }
        }
        // Status 0 exactly when the Sun rises and sets that local day.
        EXPECT_EQ(t.status == 0, t.rise >= 0 && t.set >= 0) << c.site->name << ' ' << c.date;
    }
    std::printf("%d times compared, largest difference from PyEphem: %.1f s\n", compared, worst);
}

TEST_F(SunTimesTest, PolarNightKeepsTheTwilightsTheSunReaches)
{
    // Tromso on 21 December: no sunrise, but civil and nautical twilight at noon; midnight
    // Sun on 21 June: every time but the transit is missing.
    const vur::ObserverSite tromso = siteOf({"", 69.65, 18.96, 1.0});
    const BodyEphemeris ephemeris = TheoryFileEphemeris(file());
    const SunTimes winter = ComputeSunTimes(dayOf(2460665.5), -1, tromso, ephemeris);
    EXPECT_EQ(winter.status, -1);
    EXPECT_LT(winter.rise, 0);
    EXPECT_GE(winter.civilMorningStart, 0);
    EXPECT_GE(winter.nauticalEveningEnd, 0);
    EXPECT_LT(winter.civilMorningStart, winter.civilEveningEnd);
    const SunTimes summer = ComputeSunTimes(dayOf(2460482.5), -1, tromso, ephemeris);
    EXPECT_EQ(summer.status, 1);
    EXPECT_GE(summer.transit, 0);
    for (double t : {summer.rise, summer.set, summer.civilEveningEnd, summer.astronomicalMorningStart})
        EXPECT_LT(t, 0);
}

TEST_F(SunTimesTest, TimeZoneWrapsIntoTheLocalDay)
{
    // The same instants in UT and in legal time differ by the zone, wrapped into 0..24 h.
    const BodyEphemeris ephemeris = TheoryFileEphemeris(file());
    struct Row {
        const char *name;
        double zone, eastLongitude;
    } rows[] = {{"+2 h", 2.0, 30.0}, {"-5 h", -5.0, -75.0}, {"+10 h", 10.0, 151.2}};
    for (const Row &r : rows) {
        const vur::ObserverSite site = siteOf({"", 40.0, r.eastLongitude, r.zone});
        const SunTimes local = ComputeSunTimes(dayOf(2460500.5), -1, site, ephemeris);
        for (double t : {local.rise, local.transit, local.set}) {
            EXPECT_GE(t, 0) << r.name;
            EXPECT_LT(t, 2 * Pi) << r.name;
        }
        EXPECT_LT(local.rise, local.transit) << r.name;
        EXPECT_LT(local.transit, local.set) << r.name;
    }
}

TEST_F(SunTimesTest, BodiesRiseTransitSetAgainstPyEphem)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    const Site sites[] = {{"Paris", 48.85, 2.35, 0}, {"Santiago", -33.45, -70.66, 0}, {"Oulu", 65.01, 25.47, 0}};
    std::ostringstream input;
    input.precision(12);
    struct Case {
        const Site *site;
        double day;
        int body;
    };
    std::vector<Case> cases;
    for (const Site &s : sites)
        for (double day = 2460320.5; day < 2460680.5; day += 29.0)
            for (int body = 1; body <= 9; ++body) {
                cases.push_back({&s, day, body});
                input << s.latitude << ' ' << s.eastLongitude << ' ' << day << ' ' << body << " -0:34 "
                      << (body == 9 ? 0 : 1) << '\n';
            }
    bool ok = false;
    const std::string out = qor::test::runPyEphem(kEventsScript, input.str(), ok);
    ASSERT_TRUE(ok);
    std::istringstream lines(out);
    const BodyEphemeris ephemeris = TheoryFileEphemeris(file());
    double worst = 0;
    for (const Case &c : cases) {
        double e[3];
        lines >> e[0] >> e[1] >> e[2];
        std::int16_t status = 0;
        double got[3];
        ComputeBodyRiseSet(std::int16_t(c.body), dayOf(c.day), siteOf(*c.site), ephemeris, status, got[0], got[1],
                           got[2]);
        if (grazing(ephemeris, c.body, c.day + 0.5, c.site->latitude, 0.0, c.body == 9 ? 3.0 : 0.3))
            continue;
        for (int k = 0; k < 3; ++k) {
            // An event within a minute of the day's end may fall either side of it.
            if (e[k] > c.day + 1 - 1.0 / 1440 || (e[k] < 0 && got[k] > 2 * Pi * (1 - 1.0 / 1440)))
                continue;
            const std::string row = std::string(c.site->name) + " body " + std::to_string(c.body) + " event "
                                    + std::to_string(k) + " day " + std::to_string(c.day);
            if (e[k] < 0) {
                EXPECT_EQ(got[k], -1000) << row;
                continue;
            }
            ASSERT_NE(got[k], -1000) << row << " PyEphem " << e[k];
            const double seconds = std::abs(got[k] - (e[k] - c.day) * 2 * Pi) * 86400.0 / (2 * Pi);
            worst = std::max(worst, seconds);
            EXPECT_LT(seconds, 60.0) << row;
        }
    }
    std::printf("largest difference from PyEphem: %.1f s\n", worst);
}

} // namespace
