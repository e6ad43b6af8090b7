// Refraction as the chart draws it and as every altitude reads it: one rule, without jumps,
// against PyEphem (python3-ephem, run at test time), with its exact inverse.
#include "pyephem.h"

#include "vur/computeobjects_internal.h"
#include "vur/refraction.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double Arcmin = Deg / 60.0;
constexpr double Arcsec = Deg / 3600.0;

// Restores the library's refraction switch after a test.
struct RefractionGuard {
    std::int16_t saved = vur::RefractionInDLL();
    ~RefractionGuard() { vur::UpdateRefractionInDLL(saved); }
};

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A chart computation's frame with refraction on: Paris (35 m), 15 January 2025 at about 18:40 UT.
struct Chart {
    vur::ObserverSite site;
    vur::detail::ChartFrame frame;
    double siderealTime = 0.4365;
    double epoch = 2025.041;

    Chart()
    {
        site.Latitude = 48.8567 * Deg;
        site.Longitude = -2.3372 * Deg;
        site.Altitude = 35;
        vur::ChartRequest r;
        r.Refraction_used = 1;
        r.Field = float(2.0 * Deg);
        r.AspectX = r.AspectY = 1.0f;
        vur::detail::setUpFrame(frame, r, siderealTime, epoch, site);
    }
    // The true (geometric) J2000 direction at an azimuth and altitude (radians).
    void direction(double azimuth, double altitude, double v[3]) const
    {
        frame.horizontalToJ2000(azimuth, altitude, v);
    }
    double altitudeOf(const double v[3]) const { return std::asin(dot(v, frame.refraction.zenith)); }
    // Where the chart draws a true direction: the altitude of its drawn direction.
    double drawnAltitude(double azimuth, double altitude) const
    {
        double v[3];
        direction(azimuth, altitude, v);
        frame.refraction.refract(v);
        return altitudeOf(v);
    }
    // The altitude the read-outs give for the same direction (Equa2Horiz, switch on).
    double readAltitude(double azimuth, double altitude) const
    {
        double v[3], w[3];
        direction(azimuth, altitude, v);
        for (int i = 0; i < 3; ++i)
            w[i] = frame.toDate[i][0] * v[0] + frame.toDate[i][1] * v[1] + frame.toDate[i][2] * v[2];
        const double ra = std::atan2(w[1], w[0]), dec = std::asin(w[2]);
        double az = 0.0, alt = 0.0;
        vur::Equa2Horiz(0, ra, dec, siderealTime, site, az, alt);
        return alt;
    }
};

struct AltitudeRow {
    const char *name;
    double altitude; // true, degrees
};

const AltitudeRow kAltitudes[] = {
    {"two degrees below", -2.0},   {"one and a half below", -1.5}, {"just below one below", -1.01},
    {"just above one below", -0.99}, {"horizon", 0.0},             {"half a degree", 0.5},
    {"Sirius at 3.5", 3.5},        {"ten", 10.0},                  {"fifteen", 15.0},
    {"twenty", 20.0},              {"thirty", 30.0},               {"sixty", 60.0},
};

// The chart draws every star at the apparent altitude the read-outs give it.
TEST(Refraction, TheChartDrawsEveryAltitudeWhereTheReadoutsReadIt)
{
    RefractionGuard guard;
    vur::UpdateRefractionInDLL(1);
    const Chart c;
    for (const AltitudeRow &row : kAltitudes)
        for (double az : {30.0, 100.0, 250.0}) {
            const double drawn = c.drawnAltitude(az * Deg, row.altitude * Deg);
            const double read = c.readAltitude(az * Deg, row.altitude * Deg);
            EXPECT_NEAR(drawn / Deg, read / Deg, 0.001 * Arcsec / Deg)
                << row.name << " (true " << row.altitude << " deg, azimuth " << az << "): drawn at "
                << drawn / Deg << " deg, read at " << read / Deg << " deg, " << (drawn - read) / Arcmin << "' apart";
        }
}

// No jump, no fold: the drawn altitude rises with the true one, its slope between 0.8 and 1.6,
// from 6 degrees below the horizon to the zenith.
TEST(Refraction, TheDrawnAltitudeRisesSmoothlyWithTheTrueOne)
{
    const Chart c;
    const double step = 0.005 * Deg;
    double before = c.drawnAltitude(1.0, -6.0 * Deg);
    double worstLow = 10.0, worstHigh = 0.0, worstLowAt = 0.0, worstHighAt = 0.0;
    for (double h = -6.0 * Deg + step; h <= 89.99 * Deg; h += step) {
        const double now = c.drawnAltitude(1.0, h);
        const double slope = (now - before) / step;
        if (slope < worstLow) {
            worstLow = slope;
            worstLowAt = h;
        }
        if (slope > worstHigh) {
            worstHigh = slope;
            worstHighAt = h;
        }
        before = now;
    }
    EXPECT_GT(worstLow, 0.8) << "at " << worstLowAt / Deg << " deg";
    EXPECT_LT(worstHigh, 1.6) << "at " << worstHighAt / Deg << " deg";
    // The refraction fades out below the horizon and vanishes with its slope at -3 degrees.
    EXPECT_NEAR(c.drawnAltitude(1.0, -3.2 * Deg), -3.2 * Deg, 1e-12);
    EXPECT_NEAR(c.drawnAltitude(1.0, -2.9 * Deg) / Deg, -2.9, 0.01);
}

// The lift the chart draws against PyEphem's refraction (same pressure, 10 C) where the air
// refracts: 0.5' from one degree below the horizon to 0.75 degree up (the formulas part there
// by 0.3'), 0.2' up to 20 degrees, 0.05' above.
TEST(Refraction, TheDrawnLiftIsPyEphemsRefraction)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    const Chart c;
    const double pressure = 1013.25 * std::exp(-35.0 / 8150.0);
    const std::vector<double> altitudes = {-1.0, -0.5, 0.0, 0.5, 0.9, 1.5, 2.0, 3.5, 5.0, 7.5, 10.0, 12.5,
                                           15.0, 19.6, 20.0, 25.0, 30.0, 45.0, 60.0, 75.0, 89.0};
    std::ostringstream in;
    in.precision(17);
    in << pressure << '\n';
    for (double a : altitudes)
        in << a << '\n';
    // A star on the meridian of an observer on the equator stands at 90 - |dec|: its altitude
    // without air (pressure 0) and the lift the air adds.
    const std::string script = "import ephem, math, sys\n"
                               "pressure = float(sys.stdin.readline())\n"
                               "o = ephem.Observer()\n"
                               "o.lat, o.lon, o.elevation, o.date, o.temp = '0', '0', 0, '2025/1/15 18:40', 10.0\n"
                               "o.epoch = o.date\n"
                               "for line in sys.stdin:\n"
                               "    h = float(line)\n"
                               "    s = ephem.FixedBody()\n"
                               "    s._ra, s._dec, s._epoch = o.sidereal_time(), math.radians(90.0 - h), o.date\n"
                               "    o.pressure = 0\n"
                               "    s.compute(o)\n"
                               "    a0 = s.alt\n"
                               "    o.pressure = pressure\n"
                               "    s.compute(o)\n"
                               "    print('%.15f %.15f' % (a0, s.alt - a0))\n";
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script, in.str(), ok));
    ASSERT_TRUE(ok) << "PyEphem failed";
    for (double a : altitudes) {
        double trueAltitude = 0.0, lift = 0.0;
        ASSERT_TRUE(out >> trueAltitude >> lift) << "no answer for " << a;
        const double drawn = c.drawnAltitude(2.0, trueAltitude) - trueAltitude;
        const double tolerance = (a < 0.75 ? 0.5 : a < 20.0 ? 0.2 : 0.05) * Arcmin;
        EXPECT_NEAR(drawn / Arcmin, lift / Arcmin, tolerance / Arcmin)
            << "true altitude " << trueAltitude / Deg << " deg: the chart lifts by " << drawn / Arcmin
            << "', PyEphem by " << lift / Arcmin << "'";
    }
}

// The same over a fine grid of true altitudes (every 0.002 deg near the horizon), band by
// band: the largest difference from PyEphem's refraction in each band is within what the
// rule's description (vur/refraction.h) states for it. Measured: 0.38' at -1 deg, 0.31' at
// the horizon falling to 0.12' at 1 deg, 0.175' at 8 to 10 deg, 0.018' at 20 deg.
TEST(Refraction, TheLiftStaysWithinItsStatedAccuracyOverAFineGrid)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Band {
        const char *name;
        double from, to; // true altitudes, degrees
        double stated;   // arcminutes
    };
    const Band bands[] = {
        {"-1 to 0 deg", -1.0, 0.0, 0.4},  {"0 to 1 deg", 0.0, 1.0, 0.32},
        {"1 to 10 deg", 1.0, 10.0, 0.18}, {"10 to 20 deg", 10.0, 20.0, 0.18},
        {"20 to 89 deg", 20.0, 89.0, 0.02},
    };
    const Chart c;
    const double pressure = 1013.25 * std::exp(-35.0 / 8150.0);
    std::ostringstream in;
    in.precision(17);
    in << pressure << '\n';
    int count = 0;
    for (double a = -0.99; a < 89.0; a += a < 2.0 ? 0.002 : a < 20.0 ? 0.01 : 0.25, ++count)
        in << a << '\n';
    const std::string script = "import ephem, math, sys\n"
                               "pressure = float(sys.stdin.readline())\n"
                               "o = ephem.Observer()\n"
                               "o.lat, o.lon, o.elevation, o.date, o.temp = '0', '0', 0, '2025/1/15 18:40', 10.0\n"
                               "o.epoch = o.date\n"
                               "for line in sys.stdin:\n"
                               "    h = float(line)\n"
                               "    s = ephem.FixedBody()\n"
                               "    s._ra, s._dec, s._epoch = o.sidereal_time(), math.radians(90.0 - h), o.date\n"
                               "    o.pressure = 0\n"
                               "    s.compute(o)\n"
                               "    a0 = s.alt\n"
                               "    o.pressure = pressure\n"
                               "    s.compute(o)\n"
                               "    print('%.15f %.15f' % (a0, s.alt - a0))\n";
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script, in.str(), ok));
    ASSERT_TRUE(ok) << "PyEphem failed";
    struct Worst {
        double difference = 0.0, at = 0.0;
        int points = 0;
    };
    Worst worst[std::size(bands)];
    for (int k = 0; k < count; ++k) {
        double trueAltitude = 0.0, lift = 0.0;
        ASSERT_TRUE(out >> trueAltitude >> lift) << "no answer for point " << k;
        const double difference = std::abs(c.drawnAltitude(2.0, trueAltitude) - trueAltitude - lift) / Arcmin;
        for (std::size_t b = 0; b < std::size(bands); ++b)
            if (trueAltitude / Deg >= bands[b].from && trueAltitude / Deg < bands[b].to) {
                Worst &w = worst[b];
                ++w.points;
                if (difference > w.difference)
                    w = {difference, trueAltitude / Deg, w.points};
            }
    }
    for (std::size_t b = 0; b < std::size(bands); ++b) {
        EXPECT_GT(worst[b].points, 30) << bands[b].name;
        EXPECT_LE(worst[b].difference, bands[b].stated)
            << bands[b].name << ": " << worst[b].difference << "' from PyEphem at " << worst[b].at << " deg";
    }
}

// From the chart back to the sky: the inverse undoes the chart's refraction exactly, both
// ways round, at every altitude and azimuth, on directions and on places; the place a read-out
// builds for the chart's instant (ChartSkyRefraction) is the chart computation's own.
TEST(Refraction, TheInverseUndoesTheChartsRefractionExactly)
{
    const Chart c;
    const vur::SkyRefraction readout = vur::ChartSkyRefraction(c.siderealTime, c.epoch, c.site, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readout.zenith[i], c.frame.refraction.zenith[i]) << "zenith " << i;
    double worst = 0.0, worstAt = 0.0;
    for (double h = -10.0; h <= 90.0; h += 0.0625)
        for (double az : {0.0, 77.0, 181.0, 300.0}) {
            double v[3], w[3];
            c.direction(az * Deg, h * Deg, v);
            for (int i = 0; i < 3; ++i)
                w[i] = v[i];
            c.frame.refraction.refract(w);
            double ra = std::atan2(w[1], w[0]), de = std::asin(w[2]);
            readout.unrefract(ra, de);
            const double back[3] = {std::cos(de) * std::cos(ra), std::cos(de) * std::sin(ra), std::sin(de)};
            c.frame.refraction.unrefract(w);
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(w[i] - v[i]) > worst) {
                    worst = std::fabs(w[i] - v[i]);
                    worstAt = h;
                }
                if (std::fabs(back[i] - v[i]) > worst) {
                    worst = std::fabs(back[i] - v[i]);
                    worstAt = h;
                }
            }
            // A shown direction taken back and drawn again lands where it was.
            double s[3];
            c.direction(az * Deg, h * Deg, s);
            for (int i = 0; i < 3; ++i)
                w[i] = s[i];
            c.frame.refraction.unrefract(w);
            c.frame.refraction.refract(w);
            for (int i = 0; i < 3; ++i)
                if (std::fabs(w[i] - s[i]) > worst) {
                    worst = std::fabs(w[i] - s[i]);
                    worstAt = h;
                }
        }
    EXPECT_LT(worst, 1e-12) << "at " << worstAt << " deg";

    // The altitudes' own inverse (Horiz2Equa's) is exact too.
    const vur::Atmosphere air = vur::SiteAtmosphere(c.site);
    for (double h = -10.0; h <= 90.0; h += 0.01)
        ASSERT_NEAR(vur::TrueAltitude(vur::ApparentAltitude(h * Deg, air), air), h * Deg, 1e-14) << h << " deg";
    // Off, nothing moves.
    vur::SkyRefraction off = readout;
    off.on = false;
    double ra = 1.5, de = 0.02;
    off.unrefract(ra, de);
    EXPECT_EQ(ra, 1.5);
    EXPECT_EQ(de, 0.02);
}

} // namespace
