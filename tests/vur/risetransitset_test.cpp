// Rise, transit and set by sampling: synthetic altitude and azimuth curves for the
// scan's edge cases, then real bodies against PyEphem with the same definition.
#include "pyephem.h"

#include "theoryfixture.h"

#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// Azimuths in this file are in radians, and the curves built below put the south at pi, the
// direction whose crossing counts as a transit.
constexpr double Pi = 3.14159265358979323846;
// The window opens at 18h UT, since Julian days turn over at noon. The day fractions in the rows
// count from this start, not from midnight.
constexpr double T0 = 2460400.25;
constexpr double Second = 1.0 / 86400.0;

// Brings an angle into one turn from 0. The floor makes negative angles come out positive too:
// -0.5 becomes 2 pi - 0.5, where fmod would keep the minus sign.
double anp(double a) { return a - 2 * Pi * std::floor(a / (2 * Pi)); }

// Each row feeds the scan two curves whose crossings are known in closed form. Altitude crossing 0
// upwards is the rise, downwards the set; azimuth growing through pi is the transit, found whether
// or not the body is up.
TEST(RiseTransitSetScan, SyntheticCurves)
{
    // The status is 1 for a body above the horizon all day, -1 for one below it all day, and 0
    // once there is a rise or a set. A transit alone leaves it at -1 or 1.
    struct Row {
        const char *name;
        std::function<double(double)> altitude; // of the day fraction
        std::function<double(double)> azimuth;
        std::int16_t status;
        double rise, transit, set; // day fractions, -1 for none
    };
    // A body moving west at an even rate crossing the south at day fraction s.
    auto southAt = [](double s) { return [s](double f) { return anp(Pi + 2 * Pi * (f - s)); }; };
    // Two rows worked out: sin(4 pi (f - 0.1)) rises at 0.1 and 0.6 and sets at 0.35 and 0.85, and
    // the first of each is expected. In the last row the 1e-9 day allowance covers the rounding of
    // jd - T0, as doubles near 2460400 are 4.7e-10 apart; without it minute 54 could already read
    // as above.
    const Row rows[] = {
        {"circumpolar", [](double f) { return 0.5 + 0.2 * std::cos(2 * Pi * f); }, southAt(0.2), 1, -1, 0.2, -1},
        {"never rises, transit still found", [](double) { return -0.3; }, southAt(0.7), -1, -1, 0.7, -1},
        {"rises between hours 23 and 24", [](double f) { return 5.0 * (f - 23.5 / 24); }, southAt(0.9), 0,
         23.5 / 24, 0.9, -1},
        {"sets in the last minute of an hour",
         [](double f) { return -5.0 * (f - (10.0 + 59.5 / 60) / 24); }, southAt(0.1), 0, -1, 0.1,
         (10.0 + 59.5 / 60) / 24},
        {"rises twice: the first is kept", [](double f) { return std::sin(4 * Pi * (f - 0.1)); }, southAt(0.5), 0,
         0.1, 0.5, 0.35},
        // Culminating north of the zenith: the azimuth falls through 0.
        {"north culmination", [](double f) { return 0.3 * std::cos(2 * Pi * (f - 0.4)); },
         [](double f) { return anp(-2.0 * (f - 0.4)); }, 0, 0.15, 0.4, 0.65},
        // Passing below the south pole (southern sky): the azimuth falls through pi;
        // a lower culmination is no transit.
        {"lower culmination in the south", [](double) { return -0.2; },
         [](double f) { return anp(Pi + 0.5 - 2.0 * f); }, -1, -1, -1, -1},
        // Minute 54 below, minute 55 above: the crossing is interpolated half-way.
        {"above only at the 24th hour", [](double f) { return f > 23.9 / 24 + 1e-9 ? 0.1 : -0.1 - (23.9 / 24 - f); },
         southAt(0.3), 0, (23 + 54.5 / 60) / 24, 0.3, -1},
    };
    for (const Row &row : rows) {
        const vur::HorizontalSampler sample = [&](double jd, double &az, double &alt) {
            alt = row.altitude(jd - T0);
            az = row.azimuth(jd - T0);
        };
        // The results start at 0, not -1, so an event expected to be absent passes only if the
        // scan itself writes -1.
        double rise = 0, transit = 0, set = 0;
        const std::int16_t status = vur::SampleRiseTransitSet(T0, sample, rise, transit, set);
        EXPECT_EQ(status, row.status) << row.name;
        const struct {
            const char *what;
            double got, expected;
        } events[] = {{"rise", rise, row.rise}, {"transit", transit, row.transit}, {"set", set, row.set}};
        for (const auto &e : events) {
            // Absence is an exact marker, so it is compared without tolerance and without adding
            // T0.
            if (e.expected < 0)
                EXPECT_EQ(e.got, -1.0) << row.name << ' ' << e.what;
            else
                EXPECT_NEAR(e.got, T0 + e.expected, 1.0 * Second)
                    << row.name << ' ' << e.what << ": got " << (e.got - T0) * 24 << " h";
        }
    }
}

TEST(RiseTransitSetScan, CrossingWithoutMinuteSignFallsBackToTheHour)
{
    // The hourly samples show a rise in hour 5 but the minute samples of that hour
    // (a sampler whose later answers differ) never change sign: the rise is the hour.
    int calls = 0;
    // The first 25 calls are the hourly samples 0 to 24, both ends included: -0.1 up to hour 5,
    // 0.1 from hour 6. Each later call answers -0.05, so the minutes show no crossing. The count
    // relies on the scan taking its hourly samples before it refines any hour. The constant
    // azimuth gives no transit.
    const vur::HorizontalSampler sample = [&calls](double jd, double &az, double &alt) {
        az = 1.0;
        alt = calls++ < 25 ? ((jd - T0) * 24 < 5.5 ? -0.1 : 0.1) : -0.05;
    };
    double rise = 0, transit = 0, set = 0;
    EXPECT_EQ(vur::SampleRiseTransitSet(T0, sample, rise, transit, set), 0);
    EXPECT_NEAR(rise, T0 + 5.0 / 24, 1e-9);
}

// 2024 January to December.
struct RiseTransitSetRange {
    // The range runs from ten days before 1 January 2024 (JD 2460310.5) to four days after the
    // year ends. Dates sampled by the tests must stay inside it; 2450000.5, used below for a
    // failure, lies outside.
    static constexpr double First = 2460300.5, Last = 2460680.5;
};
class RiseTransitSet : public qor::test::TheoryFileTest<RiseTransitSetRange> {};

// Both sides look for the body's centre at refracted altitude 0 within one local day. PyEphem
// answers all cases in one run, and the library is then called case by case and compared event by
// event.
TEST_F(RiseTransitSet, AgainstPyEphem)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Site {
        const char *name;
        double latitude, eastLongitude, zone;
    };
    const Site sites[] = {{"+48", 48.85, 2.35, 1.0}, {"-34", -33.87, 151.21, 10.0}, {"+65", 65.0, -18.0, 0.0}};
    const int bodies[] = {vur::Sun, vur::Moon, vur::Mars, vur::Jupiter, vur::Venus};
    // Indexed by the library's body code, so the order must follow those codes and the bodies not
    // tested here must keep their places. The same strings name the PyEphem classes the script
    // looks up.
    const char *names[] = {"Sun", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto", "Moon"};
    const double days[] = {2460320.5, 2460390.5, 2460445.5, 2460482.5, 2460530.5, 2460575.5, 2460640.5};
    // Tolerances: Sun 30 s, Moon and planets 60 s.
    std::ostringstream input;
    // Twelve digits leave five decimals on a Julian day, a rounding of at most 0.43 s. The default
    // six would lose whole days.
    input.precision(12);
    struct Case {
        const Site *site;
        int body;
        double t0;
    };
    std::vector<Case> cases;
    for (const Site &s : sites)
        for (int b : bodies)
            for (double d : days) {
                // Local midnight turned into UT: zone 10 on day 2460320.5 starts at 2460320.0833.
                const double t0 = d - s.zone / 24.0;
                // The answers carry no label, so the cases must be stored in the same order as the
                // input lines.
                cases.push_back({&s, b, t0});
                input << s.latitude << ' ' << s.eastLongitude << ' ' << names[b] << ' ' << t0 << '\n';
            }
    bool ok = false;
    // PyEphem counts its dates from JD 2415020, hence the shift both ways. It returns the next
    // event however far off, so one beyond the day becomes -1, as does a body that never crosses
    // the horizon.
    const std::string out = qor::test::runPyEphem(
        "import ephem, sys\n"
        "def ev(f, body, o, t0):\n"
        "  try:\n"
        "    t = float(f(body, start=ephem.Date(t0 - 2415020.0), use_center=True)) + 2415020.0\n"
        "  except (ephem.AlwaysUpError, ephem.NeverUpError):\n"
        "    return -1.0\n"
        "  return t if t < t0 + 1.0 else -1.0\n"
        "for line in sys.stdin:\n"
        "  lat, lon, name, t0 = line.split()\n"
        "  t0 = float(t0)\n"
        "  o = ephem.Observer(); o.lat = lat; o.lon = lon; o.elevation = 0\n"
        "  o.pressure = 1013.25; o.temp = 10.0; o.horizon = '0'\n"
        "  b = getattr(ephem, name)()\n"
        "  tr = float(o.next_transit(b, start=ephem.Date(t0 - 2415020.0))) + 2415020.0\n"
        "  print(ev(o.next_rising, b, o, t0), tr if tr < t0 + 1.0 else -1.0, ev(o.next_setting, b, o, t0))\n",
        input.str(), ok);
    ASSERT_TRUE(ok);
    std::istringstream lines(out);
    double worstSun = 0, worstOther = 0;
    for (const Case &c : cases) {
        double expected[3];
        lines >> expected[0] >> expected[1] >> expected[2];
        vur::ObserverSite site;
        site.Latitude = c.site->latitude * Pi / 180;
        // The site's longitude is positive to the west, the table's to the east.
        site.Longitude = -c.site->eastLongitude * Pi / 180;
        site.TimeZone = c.site->zone;
        std::int16_t status = 0;
        double got[3];
        // The library takes the local day and applies the site's zone itself, so the shift made
        // for PyEphem is undone here; the times it returns are UT again.
        const double localDay = c.t0 + c.site->zone / 24.0;
        vur::SampleRiseTransitSet(static_cast<std::int16_t>(c.body), localDay, file().c_str(), 1, site, status, got[0],
                                  got[1], got[2]);
        const double tolerance = c.body == vur::Sun ? 30.0 : 60.0;
        static const char *what[] = {"rise", "transit", "set"};
        for (int k = 0; k < 3; ++k) {
            // An event PyEphem puts within a minute of the window's ends may fall
            // either side of it.
            const double margin = 90.0 * Second;
            // When PyEphem has no event, the library's own time decides whether the case lies too
            // near an end to judge. If both are -1, nothing is skipped and the absence is still
            // checked.
            const double edge = expected[k] < 0 ? got[k] : expected[k];
            if (edge > 0 && (edge - c.t0 < margin || c.t0 + 1.0 - edge < margin))
                continue;
            const std::string label = std::string(names[c.body]) + " " + what[k] + " at " + c.site->name + " day "
                                      + std::to_string(localDay);
            if (expected[k] < 0) {
                EXPECT_EQ(got[k], -1.0) << label;
                continue;
            }
            // Stops here on a missing event, since -1 would otherwise enter the largest difference
            // as millions of days.
            ASSERT_GT(got[k], 0.0) << label << ": PyEphem " << expected[k];
            const double seconds = std::abs(got[k] - expected[k]) * 86400.0;
            (c.body == vur::Sun ? worstSun : worstOther) = std::max(c.body == vur::Sun ? worstSun : worstOther, seconds);
            EXPECT_LT(seconds, tolerance) << label << ": off by " << seconds << " s";
        }
        // The transit is left out on purpose: a body that stays up or down all day still has one,
        // yet its status is not 0.
        EXPECT_EQ(status == 0, got[0] > 0 || got[2] > 0);
    }
    std::printf("largest difference from PyEphem: Sun %.1f s, Moon and planets %.1f s\n", worstSun, worstOther);
}

TEST_F(RiseTransitSet, BothFramesDescribeOneSky)
{
    // The apparent place of date is not precessed a second time: J2000 and date
    // frames give the same events (their places differ by aberration, 20", a second
    // of time at most), and the altitude at the rise found is 0.
    vur::ObserverSite site;
    site.Latitude = 48.85 * Pi / 180;
    site.Longitude = -2.35 * Pi / 180;
    site.TimeZone = 1.0;
    for (int body : {vur::Sun, vur::Moon, vur::Jupiter}) {
        std::int16_t status = 0;
        double j2000[3], ofDate[3];
        vur::SampleRiseTransitSet(static_cast<std::int16_t>(body), 2460450.5, file().c_str(), 1, site, status,
                                  j2000[0], j2000[1], j2000[2]);
        vur::SampleRiseTransitSet(static_cast<std::int16_t>(body), 2460450.5, file().c_str(), 0, site, status,
                                  ofDate[0], ofDate[1], ofDate[2]);
        for (int k = 0; k < 3; ++k) {
            // A missing event would be -1 in both frames and compare as equal, so each must exist
            // first.
            ASSERT_GT(j2000[k], 0.0) << body << ' ' << k;
            EXPECT_NEAR(ofDate[k], j2000[k], 3.0 * Second) << "body " << body << " event " << k;
        }
        // The altitude starts at 1 radian, so a call that left it untouched would fail the check
        // below.
        double az = 0, alt = 1;
        ASSERT_EQ(vur::GetBodyTopocentricAltAz(static_cast<std::int16_t>(body), file().c_str(), 1, j2000[0], site, az,
                                               alt),
                  0);
        // At latitude 48.85 an altitude changes by at most about 15" x cos 48.85 = 9.9" per second
        // of time, so 10" asks for the rise to within about a second.
        EXPECT_NEAR(alt * 180 / Pi * 3600, 0.0, 10.0) << "altitude at the rise of body " << body;
    }
    double az = 0, alt = 0;
    // A date outside the theory file and a body code past the last one must both give a negative
    // result.
    EXPECT_LT(vur::GetBodyTopocentricAltAz(vur::Sun, file().c_str(), 1, 2450000.5, site, az, alt), 0);
    EXPECT_LT(vur::GetBodyTopocentricAltAz(10, file().c_str(), 1, 2460450.5, site, az, alt), 0);
}

TEST_F(RiseTransitSet, RestoresTheRefractionSwitch)
{
    // The switch is global to the library. It is set to off first, so that a computation which
    // turns refraction on and leaves it on would show afterwards.
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite site;
    site.Latitude = 0.8;
    std::int16_t status = 0;
    double rise, transit, set;
    vur::SampleRiseTransitSet(vur::Sun, 2460400.5, file().c_str(), 1, site, status, rise, transit, set);
    EXPECT_EQ(vur::RefractionInDLL(), 0);
    EXPECT_EQ(status, 0);
}

} // namespace
