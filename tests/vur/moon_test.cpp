// Moon phases, illumination and age, Jupiter's meridians, small angle helpers and the
// ecliptic points of vur.sun, against Meeus' examples and PyEphem run at test time.
#include "pyephem.h"

#include "theoryfixture.h"

#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Checks vur's Moon, Jupiter and ecliptic functions against worked values in tables and against
// numbers that a Python child process computes while the test runs. The comparisons over many
// dates share one path: runPyEphemOverDates gets a script, a first and last Julian Day and a step,
// fills dates and returns the script's output as a stream. The loop must then read the values in
// exactly the order the script printed them, or dates and results drift apart. Tests that need a
// planetary theory take its path from the fixture's file(); the others call vur directly.
constexpr double Pi = 3.14159265358979323846;
// Multiplying by this turns degrees into radians and dividing turns radians back into degrees; the
// tables below are mostly in degrees, while the position angle functions take radians.
constexpr double Deg = Pi / 180.0;

TEST(Angles, NormalizeAngle360)
{
    struct Row {
        const char *name;
        double in, out;
    } rows[] = {
        {"inside", 123.5, 123.5},    {"zero", 0.0, 0.0},          {"full turn", 360.0, 0.0},
        {"negative", -30.0, 330.0},  {"many turns", 1085.0, 5.0}, {"radians pass", 6.2831853, 6.2831853},
        {"tiny negative", -1e-17, 0.0},
    };
    for (const Row &r : rows) {
        const double v = vur::NormalizeAngle360(r.in);
        EXPECT_NEAR(v, r.out, 1e-9) << r.name;
        // The result must lie in the half-open range 0 to 360, which the 1e-9 tolerance above
        // can't prove: -1e-12 would pass it. The tiny negative row matters because -1e-17 + 360
        // rounds to exactly 360.0 in a double, so adding a turn is not enough.
        EXPECT_TRUE(v >= 0.0 && v < 360.0) << r.name << " gave " << v;
    }
}

TEST(MoonPhases, MeeusExample49a)
{
    // Meeus, Astronomical Algorithms, 2nd ed., example 49.a: the new Moon of 1977
    // February, k = -283, JDE 2443192.65118 (1977 Feb 18, 3h37m42s TD).
    EXPECT_NEAR(vur::MoonPhaseNearest(2443190.0, 0), 2443192.65118, 1.0 / 86400);
    // The records are both input and output: they go in holding the date to search around and come
    // back holding the instants of new Moon, first quarter, full Moon and last quarter.
    vur::DateRecord phases[4];
    for (auto &p : phases) {
        p.Day = 17;
        p.Month = 2;
        p.Year = 1977;
    }
    vur::MoonPhasesMeeus(phases[0], phases[1], phases[2], phases[3]);
    const double ut = vur::Date2JulianDay(phases[0]);
    // The records hold UT while the example is in dynamical time, so Delta T, in seconds, is
    // divided by 86400 and added in days before comparing.
    EXPECT_NEAR(ut + vur::DeltaT(ut) / 86400.0, 2443192.65118, 2.0 / 86400);
    EXPECT_EQ(phases[0].Day, 18);
    EXPECT_EQ(phases[0].Hour, 3);
    // Each other phase is the one nearest 17 February 1977, before or after it: first
    // quarter 26 February 2:50, full Moon 4 February 3:56, last quarter 11 February 4:07 UT.
    EXPECT_EQ(phases[1].Day, 26);
    EXPECT_EQ(phases[2].Month, 2);
    EXPECT_EQ(phases[2].Day, 4);
    EXPECT_EQ(phases[3].Day, 11);
    EXPECT_EQ(phases[3].Hour, 4);
}

TEST(MoonPhases, AgainstPyEphem1900To2100)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // Every 397 days from 1900 to 2100: the next phase of each kind after that date,
    // compared in TT (PyEphem's own Delta T added back) so that only the phase
    // computation is measured. Tolerance one minute.
    std::vector<double> dates;
    bool ok = false;
    // ephem.Date counts days from JD 2415020.0, so the script subtracts that number on the way in
    // and adds it back on the way out. The order of fs is also the phase number used below: 0 new,
    // 1 first quarter, 2 full, 3 last quarter.
    std::istringstream lines = qor::test::runPyEphemOverDates(
        "import ephem, sys\n"
        "fs = [ephem.next_new_moon, ephem.next_first_quarter_moon, ephem.next_full_moon, ephem.next_last_quarter_moon]\n"
        "for line in sys.stdin:\n"
        "  d = ephem.Date(float(line) - 2415020.0)\n"
        "  row = []\n"
        "  for f in fs:\n"
        "    t = f(d)\n"
        "    row.append(repr(float(t) + 2415020.0 + ephem.delta_t(t) / 86400.0))\n"
        "  print(' '.join(row))\n",
                                                             2415020.5, 2488070.0, 397.3, dates, ok);
    ASSERT_TRUE(ok);
    double worst = 0.0;
    for (double jd : dates) {
        for (int phase = 0; phase < 4; ++phase) {
            double tt = 0;
            lines >> tt;
            // PyEphem's own instant is the starting point, so the nearest phase of that kind must
            // be the same event. Phases of one kind lie about 29.5 days apart, so a small error
            // can't select a neighbour.
            const double ours = vur::MoonPhaseNearest(tt, phase);
            const double minutes = std::abs(ours - tt) * 1440.0;
            worst = std::max(worst, minutes);
            EXPECT_LT(minutes, 1.0) << "phase " << phase << " after JD " << jd << ": PyEphem " << tt << ", ours "
                                    << ours;
        }
    }
    std::printf("largest phase difference from PyEphem: %.2f s\n", worst * 60.0);
}

// The bright limb's position angle: Meeus' example 48.a (1992 April 12, 0h TD: 285.0
// degrees), then the topocentric Sun and Moon of PyEphem at a southern and a northern site
// over a year, against ERFA's eraPas (position angle of the Sun seen from the Moon) run
// in python3-erfa at test time.
TEST(MoonLimb, BrightLimbPositionAngleAgainstMeeusAndErfa)
{
    // The Moon's right ascension and declination come first, then the Sun's. The tolerance of 0.05
    // degrees matches an expected value given to one decimal.
    EXPECT_NEAR(vur::BrightLimbPositionAngle(134.6885 * Deg, 13.7684 * Deg, 20.6579 * Deg, 8.6964 * Deg) / Deg, 285.0,
                0.05);
    const char *python = qor::test::pythonWithEphem();
    // The null test has to come first, because building a std::string from a null pointer is
    // undefined. ERFA is a separate Python package, so its import is tried on its own.
    if (!python || std::system((std::string(python) + " -c 'import erfa' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-ephem or python3-erfa is not installed";
    // Each output line holds ten numbers in radians: for the southern site and then the northern
    // one, the Moon's and the Sun's coordinates followed by ERFA's angle. Zero pressure switches
    // refraction off, and repr keeps enough digits for the 1e-9 comparison.
    const std::string script = R"(import ephem, erfa, sys
sites = []
for lat, lon in (('-33.8688', '151.2093'), ('48.8566', '2.3522')):
    o = ephem.Observer()
    o.lat, o.lon, o.elevation, o.pressure = lat, lon, 0, 0
    sites.append(o)
sun, moon = ephem.Sun(), ephem.Moon()
for line in sys.stdin:
    out = []
    for o in sites:
        o.date = ephem.Date(float(line) - 2415020.0)
        sun.compute(o)
        moon.compute(o)
        m = [float(moon.ra), float(moon.dec), float(sun.ra), float(sun.dec)]
        out += [repr(v) for v in m] + [repr(float(erfa.pas(*m)))]
    print(' '.join(out))
)";
    std::vector<double> dates;
    bool ok = false;
    std::istringstream lines = qor::test::runPyEphemOverDates(script, 2460310.5, 2460676.5, 1.37, dates, ok);
    ASSERT_TRUE(ok);
    for (double jd : dates)
        for (const char *site : {"Sydney", "Paris"}) {
            double moonRa = 0, moonDe = 0, sunRa = 0, sunDe = 0, pas = 0;
            lines >> moonRa >> moonDe >> sunRa >> sunDe >> pas;
            // Stops at the first failed read, since the zeros or stale values after it would
            // otherwise be compared as if they were angles.
            ASSERT_TRUE(lines) << "PyEphem's answer at JD " << jd;
            const double chi = vur::BrightLimbPositionAngle(moonRa, moonDe, sunRa, sunDe);
            EXPECT_TRUE(chi >= 0 && chi < 2 * Pi) << site << " JD " << jd << ": " << chi;
            // eraPas answers between -pi and pi, ours between 0 and 2 pi, so equal directions can
            // differ by a full turn: 285 degrees here is -75 there. The remainder removes that
            // turn.
            EXPECT_NEAR(std::remainder(chi - pas, 2 * Pi), 0.0, 1e-9)
                << site << " JD " << jd << ": ours " << chi / Deg << " deg, ERFA " << pas / Deg;
        }
}

// A point along a great circle: 10 degrees north, east at the equator, toward the pole.
TEST(MoonLimb, PointAtPositionAngle)
{
    // The angle runs from north through east. Going 10 degrees north from declination 85 passes
    // the pole by 5 degrees, so the point comes down on the opposite meridian: declination 85
    // again, right ascension 30 + 180 = 210.
    struct Row {
        const char *name;
        double ra, de, angle, distance, raOut, deOut; // degrees
    } rows[] = {
        {"north", 30, 10, 0, 10, 30, 20},
        {"east at the equator", 30, 0, 90, 10, 40, 0},
        {"west at the equator", 30, 0, 270, 10, 20, 0},
        {"south across the pole's side", 30, 85, 180, 10, 30, 75},
        {"north over the pole", 30, 85, 0, 10, 210, 85},
    };
    for (const Row &r : rows) {
        double ra = 0, de = 0;
        vur::PointAtPositionAngle(r.ra * Deg, r.de * Deg, r.angle * Deg, r.distance * Deg, ra, de);
        EXPECT_NEAR(std::remainder(ra / Deg - r.raOut, 360.0), 0.0, 1e-9) << r.name;
        EXPECT_NEAR(de / Deg, r.deOut, 1e-9) << r.name;
    }
}

TEST(MoonLight, Factor)
{
    // Altitudes are in radians. From 30 degrees up, the expected values are the square root of the
    // fraction's size, at most 1: 0.25 gives 0.5, -0.36 gives 0.6, and 1.44 would give 1.2 but is
    // held at 1. At 15 degrees that root is scaled by 0.6.
    struct Row {
        const char *name;
        double fraction, altitude, expected;
    } rows[] = {
        {"below the horizon", 1.0, -0.01, 0.0},
        {"on the horizon", 1.0, 0.0, 0.0},
        {"30 degrees exactly", 0.25, Pi / 6, 0.5},
        {"just below 30 degrees is continuous", 0.25, Pi / 6 - 1e-9, 0.5},
        {"low Moon ramp", 0.25, Pi / 12, 0.5 * 0.6},
        {"high full Moon", 1.0, 1.0, 1.0},
        {"negative fraction as its size", -0.36, 1.2, 0.6},
        {"clamped at 1", 1.44, 1.0, 1.0},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(vur::MoonLightFactor(r.fraction, r.altitude), r.expected, 1e-7) << r.name;
}

TEST(Jupiter, CentralMeridiansAgainstPyEphem)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // PyEphem computes the meridians by Meeus ch. 43's fuller method. Tolerance 5 deg.
    std::vector<double> dates;
    bool ok = false;
    std::istringstream lines = qor::test::runPyEphemOverDates("import ephem, sys, math\n"
                                                  "j = ephem.Jupiter()\n"
                                                  "for line in sys.stdin:\n"
                                                  "  j.compute(ephem.Date(float(line) - 2415020.0))\n"
                                                  "  print(math.degrees(j.cmlI), math.degrees(j.cmlII))\n",
                                                             2447892.5, 2462502.5, 91.37, dates, ok);
    ASSERT_TRUE(ok);
    double worst = 0.0;
    for (double jd : dates) {
        double one = 0, two = 0;
        lines >> one >> two;
        // The remainder gives the shorter way round the circle, so meridians of 359 and 1 degree
        // differ by 2, not 358.
        const double d1 = std::abs(std::remainder(vur::JupiterCentralMeridianI(jd) - one, 360.0));
        const double d2 = std::abs(std::remainder(vur::JupiterCentralMeridianII(jd) - two, 360.0));
        worst = std::max({worst, d1, d2});
        EXPECT_LT(d1, 5.0) << "System I at JD " << jd << ": PyEphem " << one;
        EXPECT_LT(d2, 5.0) << "System II at JD " << jd << ": PyEphem " << two;
        const double v = vur::JupiterCentralMeridianI(jd);
        EXPECT_TRUE(v >= 0.0 && v < 360.0);
    }
    std::printf("largest meridian difference from PyEphem: %.2f deg\n", worst);
    EXPECT_NEAR(vur::GreatRedSpotOffset(2460000.5, vur::JupiterCentralMeridianII(2460000.5)), 0.0, 1e-9);
    // The spot's longitude is subtracted from the System II meridian and wrapped into 0 to 360: a
    // spot 10 degrees beyond the meridian gives -10, which becomes 350.
    EXPECT_NEAR(vur::GreatRedSpotOffset(2460000.5, vur::JupiterCentralMeridianII(2460000.5) + 10.0), 350.0, 1e-9);
}

// 2023 December to 2024 March.
struct MoonWithTheoryRange {
    // The span of Julian Days the theory file must serve. Dates in the tests below have to stay
    // inside it, except the one chosen to make the theory fail.
    static constexpr double First = 2460270.5, Last = 2460400.5;
};
class MoonWithTheory : public qor::test::TheoryFileTest<MoonWithTheoryRange> {};

TEST_F(MoonWithTheory, IlluminationAgainstPyEphem)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    std::vector<double> dates;
    bool ok = false;
    std::istringstream lines = qor::test::runPyEphemOverDates("import ephem, sys\n"
                                                  "m = ephem.Moon()\n"
                                                  "for line in sys.stdin:\n"
                                                  "  m.compute(ephem.Date(float(line) - 2415020.0))\n"
                                                  "  print(m.moon_phase * 100.0)\n",
                                                             2460280.5, 2460390.0, 1.37, dates, ok);
    ASSERT_TRUE(ok);
    for (double jd : dates) {
        double expected = 0;
        lines >> expected;
        float percentage = 0;
        std::int16_t waxing = 1;
        const std::int16_t rounded = vur::GetMoonIllumination(file().c_str(), jd, percentage, waxing);
        // -1000 is the failure value and can't be mistaken for a result, which lies between -100
        // and 100.
        ASSERT_NE(rounded, -1000);
        // Illuminated percentage within 0.5 point; the sign says waxing.
        EXPECT_NEAR(std::abs(percentage), expected, 0.5) << "JD " << jd;
        EXPECT_LE(std::abs(rounded), 100);
        EXPECT_EQ(std::abs(rounded), static_cast<int>(vur::NearestInt(std::abs(percentage))));
        // The phase direction is reported twice and both must agree: waxing is -1 with a positive
        // percentage, or 0 with a negative one.
        EXPECT_EQ(waxing == -1, percentage > 0) << "JD " << jd;
        // A rounded zero has no sign, so near new Moon a percentage such as -0.3 says nothing
        // about direction once rounded.
        if (rounded != 0) {
            EXPECT_EQ(rounded > 0, waxing == -1) << "JD " << jd;
        }
    }
    // 2024 Jan 11 11:57 UT new Moon: waning before, waxing after.
    float p = 0;
    std::int16_t w = 0;
    // JD 2460320.9 is 09:36 UT and 2460321.1 is 14:24 UT on that day, so the two calls straddle
    // the new Moon by a few hours.
    vur::GetMoonIllumination(file().c_str(), 2460320.9, p, w);
    EXPECT_EQ(w, 0);
    vur::GetMoonIllumination(file().c_str(), 2460321.1, p, w);
    EXPECT_EQ(w, -1);
    // A failed theory writes nothing.
    p = 42.0f;
    w = 7;
    // This date lies long before the fixture's range, so the theory can't serve it; the preset 42
    // and 7 show whether the outputs were touched.
    EXPECT_EQ(vur::GetMoonIllumination(file().c_str(), 2450000.5, p, w), -1000);
    EXPECT_EQ(p, 42.0f);
    EXPECT_EQ(w, 7);
}

TEST_F(MoonWithTheory, AgeCountsFromTheLastNewMoon)
{
    // New Moons 2024 Jan 11 11:57 UT and Feb 9 22:59 UT (Astronomical Almanac).
    struct Row {
        const char *name;
        double now, age;
    } rows[] = {
        {"after the new Moon of its month", 2460335.5, 2460335.5 - 2460320.998},
        // Before its month's new Moon the age counts from one mean lunation earlier.
        {"before the new Moon of its month", 2460345.5, 2460345.5 - (2460350.458 - 29.530588)},
        {"just after February's new Moon", 2460350.5, 2460350.5 - 2460350.458},
    };
    // In the second row the count starts at 2460350.458 - 29.530588 = 2460320.927, giving an age
    // of 24.573 days. Counting from the true January new Moon would give 24.502, about 100 minutes
    // less, which the two-minute tolerance tells apart.
    for (const Row &r : rows)
        EXPECT_NEAR(vur::ComputeMoonAge(file().c_str(), r.now), r.age, 2.0 / 1440) << r.name;
}

TEST(EclipticData, WrittenPointsLieOnTheEclipticOfJ2000)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("vur.sun").toStdString();
    std::string error;
    ASSERT_TRUE(vur::WriteSunFile(path.c_str(), &error)) << error;
    float ra[vur::EclipticPointCount], dec[vur::EclipticPointCount];
    // Starts at a value other than 0, so that the 0 expected after success must have been written
    // by the call.
    std::int16_t number = -5;
    ASSERT_EQ(vur::GetEclipticData(path.c_str(), ra, dec, number), 0);
    EXPECT_EQ(number, 0);
    // Ecliptic latitude 0 and longitude i * 360 / 365 for the obliquity 23 26' 21.406".
    const double eps = (23.0 + 26.0 / 60 + 21.406 / 3600) * Deg;
    for (int i = 0; i < vur::EclipticPointCount; ++i) {
        // Turns each point into a unit vector in equatorial axes, so that the rotation below needs
        // only the obliquity.
        const double x = std::cos(dec[i]) * std::cos(ra[i]), y = std::cos(dec[i]) * std::sin(ra[i]),
                     z = std::sin(dec[i]);
        // Rotating about the x axis, which points to the equinox, by the obliquity gives ecliptic
        // axes. At longitude 90 degrees y is cos(eps) and z is sin(eps), so the two products
        // cancel and the latitude is 0.
        const double beta = std::asin(z * std::cos(eps) - y * std::sin(eps));
        const double lambda = std::atan2(y * std::cos(eps) + z * std::sin(eps), x);
        // Compared in arc seconds. Floats near 6 radians are about 0.1 arc second apart, so
        // storing a coordinate can alone cost almost 0.05; a tighter limit would fail on rounding.
        EXPECT_NEAR(beta / Deg * 3600, 0.0, 0.05) << i;
        EXPECT_NEAR(std::remainder(lambda / Deg - i * 360.0 / 365, 360.0) * 3600, 0.0, 0.05) << i;
        // The literal becomes the float nearest 2 pi, so the strict bound refuses an angle that
        // was rounded up to a full turn.
        EXPECT_TRUE(ra[i] >= 0.0f && ra[i] < 6.2831854f) << i;
    }
    // Missing, truncated and altered files give 401 and leave the arrays alone.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string altered = bytes;
    // Flips the lowest bit of one byte and keeps the length, so a check of the file's size alone
    // would not notice the change.
    altered[100] ^= 1;
    const struct {
        const char *name;
        std::string content;
    } bad[] = {{"truncated", bytes.substr(0, 200)}, {"one bit changed", altered}, {"empty", ""}};
    for (const auto &b : bad) {
        const std::string p = dir.filePath(b.name).toStdString();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below.
        std::ofstream(p, std::ios::binary) << b.content;
        // No valid right ascension is negative, so a surviving -7 shows that the failed read left
        // the array alone. It is set again for each bad file.
        ra[0] = -7.0f;
        EXPECT_LT(vur::GetEclipticData(p.c_str(), ra, dec, number), 0) << b.name;
        EXPECT_EQ(number, vur::ErrSunFileMissing) << b.name;
        EXPECT_EQ(ra[0], -7.0f) << b.name;
    }
    EXPECT_LT(vur::GetEclipticData(dir.filePath("none.sun").toStdString().c_str(), ra, dec, number), 0);
    EXPECT_EQ(number, 401);
    // A folder that does not exist: the write fails with a message and leaves nothing.
    error.clear();
    const std::string nowhere = dir.filePath("no/such/folder/vur.sun").toStdString();
    EXPECT_FALSE(vur::WriteSunFile(nowhere.c_str(), &error));
    // The string was emptied before the call, so any text in it now comes from this failed write.
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(nowhere)));
}

} // namespace
