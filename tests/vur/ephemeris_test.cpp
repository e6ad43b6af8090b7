// Sun, Moon and planets from theory files written for the test, against published
// places and against an independent library (PyEphem) run at test time.
#include "pyephem.h"

#include "theoryfixture.h"

#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Arcsec = Pi / (180.0 * 3600.0);

double hms(double h, double m, double s) { return (h + m / 60.0 + s / 3600.0) * Pi / 12.0; }
double dms(double d, double m, double s, bool negative = false)
{
    const double v = (d + m / 60.0 + s / 3600.0) * Pi / 180.0;
    return negative ? -v : v;
}

struct Places {
    std::array<double, 10> ra{}, dec{}, phase{}, diameter{}, magnitude{}, distance{};
    std::int16_t error = 0;
    std::int16_t status = 0;
};

Places compute(const std::string &path, double jdUT, std::int16_t frame, std::int16_t body = -1)
{
    Places p;
    p.status = vur::EphemerisBdLEquatorial(1, 0.0, 0.0, body, jdUT, path.c_str(), frame, p.ra.data(), p.dec.data(),
                                           p.phase.data(), p.diameter.data(), p.magnitude.data(),
                                           p.distance.data(), p.error);
    return p;
}

double utOfTT(double jdTT) { return jdTT - vur::DeltaT(jdTT) / 86400.0; }

// April 1992 to January 1993: the dates of Meeus' worked examples.
struct EphemerisRange {
    static constexpr double First = 2448700.5, Last = 2449000.5;
};
class Ephemeris : public qor::test::TheoryFileTest<EphemerisRange> {};

struct PublishedRow {
    const char *name;
    int body;
    double jdTT;
    std::int16_t frame;
    double ra, dec;
    double toleranceArcsec;
};

TEST_F(Ephemeris, PublishedPlaces)
{
    // Meeus, Astronomical Algorithms, 2nd ed.: examples 25.b (Sun, full VSOP87),
    // 33.a (Venus, full VSOP87 values given at the end of the example), 37.a (Pluto,
    // astrometric J2000) and 47.a (Moon, from the book's truncated ELP series, good to
    // about 10").
    const PublishedRow rows[] = {
        {"Sun 1992 Oct 13.0 TD apparent", vur::Sun, 2448908.5, 0, hms(13, 13, 30.749), dms(7, 47, 1.74, true), 0.3},
        {"Venus 1992 Dec 20.0 TD apparent", vur::Venus, 2448976.5, 0, hms(21, 4, 41.454), dms(18, 53, 16.84, true), 0.3},
        {"Pluto 1992 Oct 13.0 TD astrometric", vur::Pluto, 2448908.5, 1, hms(15, 31, 43.8), dms(4, 27, 29, true), 2.0},
        {"Moon 1992 Apr 12.0 TD apparent", vur::Moon, 2448724.5, 0, 134.688470 * Pi / 180, 13.768368 * Pi / 180, 5.0},
    };
    for (const PublishedRow &r : rows) {
        const Places p = compute(file(), utOfTT(r.jdTT), r.frame);
        ASSERT_EQ(p.status, 0) << r.name << " error " << p.error;
        const double sep = vur::AngularDistance(p.ra[r.body], p.dec[r.body], r.ra, r.dec) / Arcsec;
        EXPECT_LT(sep, r.toleranceArcsec) << r.name << ": off by " << sep << "\", tolerance " << r.toleranceArcsec
                                          << "\"";
    }
}

TEST_F(Ephemeris, PhaseDiameterMagnitudeAndDistance)
{
    // Venus 1992 Dec 20: illuminated fraction 0.647 (Meeus 41.a), distance 0.910947 AU
    // (33.a); magnitude -4.2 by the Astronomical Almanac formula at phase angle 73 deg.
    const Places p = compute(file(), utOfTT(2448976.5), 1);
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(p.phase[vur::Venus], 0.647, 0.003);
    EXPECT_NEAR(p.magnitude[vur::Venus], -4.2, 0.1);
    EXPECT_NEAR(p.distance[vur::Venus], 0.910947, 0.00001);
    // Venus' apparent diameter there: 2 * 6051.8 km / 0.910947 AU = 18.3".
    EXPECT_NEAR(p.diameter[vur::Venus] / Arcsec, 18.32, 0.05);
    // The Sun on 1992 Dec 20 (0.9837 AU): semidiameter 16'15.6" (Astronomical Almanac).
    EXPECT_NEAR(p.diameter[vur::Sun] / Arcsec, 2 * 975.6, 3.0);
    EXPECT_EQ(p.phase[vur::Sun], 1.0);
    EXPECT_NEAR(p.magnitude[vur::Sun], -26.7, 0.1);
    // Moon 1992 Apr 12 (Meeus 48.a): illuminated fraction 0.6786, distance 368,410 km.
    const Places m = compute(file(), utOfTT(2448724.5), 0);
    EXPECT_NEAR(m.phase[vur::Moon], 0.6786, 0.002);
    EXPECT_NEAR(m.distance[vur::Moon] * 149597870.7, 368410.0, 20.0);
}

TEST_F(Ephemeris, OneBodyFillsOnlyItsOwnEntries)
{
    Places p;
    p.ra.fill(-1000.0);
    p.status = vur::EphemerisBdLEquatorial(1, 0.0, 0.0, vur::Mars, 2448800.5, file().c_str(), 1, p.ra.data(),
                                           p.dec.data(), p.phase.data(), p.diameter.data(), p.magnitude.data(),
                                           p.distance.data(), p.error);
    ASSERT_EQ(p.status, 0);
    EXPECT_NE(p.ra[vur::Mars], -1000.0);
    EXPECT_EQ(p.ra[vur::Sun], -1000.0);
    EXPECT_EQ(p.ra[vur::Moon], -1000.0);
}

TEST_F(Ephemeris, ErrorsNameTheirUiTexts)
{
    // Missing file.
    Places p = compute(folder()->filePath("nothing.b98").toStdString(), 2448800.5, 1);
    EXPECT_LT(p.status, 0);
    EXPECT_EQ(p.error, vur::ErrTheoryFileMissing);
    double first = 0, last = 0;
    std::int16_t error = 0;
    EXPECT_LT(vur::GetSLP98Boundaries(folder()->filePath("nothing.b98").toStdString().c_str(), first, last, error), 0);
    EXPECT_EQ(error, 379);
    // Outside the file's range.
    p = compute(file(), 2451545.0, 1);
    EXPECT_LT(p.status, 0);
    EXPECT_EQ(p.error, vur::ErrTheoryDateRange);
    // Outside the caller's range.
    p.status = vur::EphemerisBdLEquatorial(0, 2448800.0, 2448900.0, -1, 2448950.5, file().c_str(), 1, p.ra.data(),
                                           p.dec.data(), p.phase.data(), p.diameter.data(), p.magnitude.data(),
                                           p.distance.data(), p.error);
    EXPECT_EQ(p.error, vur::ErrTheoryDateRange);
    // Boundaries of the good file.
    ASSERT_EQ(vur::GetSLP98Boundaries(file().c_str(), first, last, error), 0);
    EXPECT_EQ(first, 2448700.5);
    EXPECT_EQ(last, 2449000.5);

    // Damaged copies: cut short, one byte changed, another format.
    std::ifstream in(file(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        const char *name;
        std::string content;
    } damaged[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"one byte changed", [&] {
             std::string b = bytes;
             b[b.size() / 3] ^= 0x10;
             return b;
         }()},
        {"not a theory file", std::string("some text that is not a theory file at all")},
        {"empty", std::string()},
    };
    for (const auto &d : damaged) {
        const std::string path = folder()->filePath(QString("damaged-%1.b98").arg(d.name)).toStdString();
        std::ofstream(path, std::ios::binary) << d.content;
        p = compute(path, 2448800.5, 1);
        EXPECT_LT(p.status, 0) << d.name;
        EXPECT_EQ(p.error, vur::ErrTheoryFileDamaged) << d.name;
    }
}

TEST_F(Ephemeris, RewrittenFileIsReadAgain)
{
    const std::string path = folder()->filePath("rewritten.b98").toStdString();
    std::string error;
    ASSERT_TRUE(vur::theory::writeTheoryFile(path, 2448700.5, 2448760.5, 1, &error)) << error;
    EXPECT_EQ(compute(path, 2448750.5, 1).status, 0);
    EXPECT_TRUE(vur::theory::theoryFileUpToDate(path, 2448701.0, 2448760.0));
    EXPECT_FALSE(vur::theory::theoryFileUpToDate(path, 2448600.0, 2448760.0));
    ASSERT_TRUE(vur::theory::writeTheoryFile(path, 2448800.5, 2448860.5, 1, &error)) << error;
    EXPECT_EQ(compute(path, 2448750.5, 1).error, vur::ErrTheoryDateRange);
    EXPECT_EQ(compute(path, 2448850.5, 1).status, 0);
}

// Independent check over 1900-2100 against PyEphem (libastro: VSOP87 truncated to
// about 1", ELP-based Moon). Tolerances: 3" for the Sun and planets (PyEphem's
// truncated series drift to 2.5" by 2080), 3" for the Moon's apparent place. Pluto and the Moon's
// astrometric place are left out: PyEphem uses another Pluto theory and leaves the
// Earth's motion during the Moon's light time out of the astrometric place.
TEST(EphemerisAgainstPyEphem, SpreadOver1900To2100)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    QTemporaryDir dir;
    // Every 7 years from 1900 to 2096, at varying times of day.
    std::vector<double> dates;
    for (int k = 0; k < 29; ++k)
        dates.push_back(2415020.5 + k * 2557.3 + k * 0.137);
    std::ostringstream script;
    script << "import ephem\n"
              "names=['Sun','Mercury','Venus','Mars','Jupiter','Saturn','Uranus','Neptune','Pluto','Moon']\n"
              "import sys\n"
              "for line in sys.stdin:\n"
              "  jd, dt = map(float, line.split())\n"
              "  d0 = ephem.Date(jd - 2415020.0)\n"
              "  d = ephem.Date(jd - 2415020.0 + (dt - ephem.delta_t(d0)) / 86400.0)\n"
              "  out = []\n"
              "  for n in names:\n"
              "    b = getattr(ephem, n)(); b.compute(d)\n"
              "    out += [repr(float(b.a_ra)), repr(float(b.a_dec)), repr(float(b.g_ra)), repr(float(b.g_dec))]\n"
              "  print(' '.join(out))\n";
    std::ostringstream input;
    input.precision(12);
    for (double jd : dates)
        input << jd << ' ' << vur::DeltaT(jd) << '\n';
    bool ok = false;
    const std::string output = qor::test::runPyEphem(script.str(), input.str(), ok);
    ASSERT_TRUE(ok);
    std::istringstream lines(output);

    static const char *names[] = {"Sun", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto", "Moon"};
    double worstPlanet = 0.0, worstMoon = 0.0;
    for (double jd : dates) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream fields(line);
        const std::string path = dir.filePath(QString("t%1.b98").arg(jd, 0, 'f', 2)).toStdString();
        std::string error;
        ASSERT_TRUE(vur::theory::writeTheoryFile(path, jd - 10.0, jd + 10.0, 0, &error)) << error;
        const Places astrometric = compute(path, jd, 1);
        const Places apparent = compute(path, jd, 0);
        ASSERT_EQ(astrometric.status, 0);
        ASSERT_EQ(apparent.status, 0);
        for (int b = 0; b < 10; ++b) {
            double ara = 0, adec = 0, gra = 0, gdec = 0;
            fields >> ara >> adec >> gra >> gdec;
            if (b == vur::Pluto)
                continue;
            const double sepApparent = vur::AngularDistance(apparent.ra[b], apparent.dec[b], gra, gdec) / Arcsec;
            if (b == vur::Moon) {
                worstMoon = std::max(worstMoon, sepApparent);
                EXPECT_LT(sepApparent, 3.0) << names[b] << " apparent at JD " << jd << ": " << sepApparent << "\"";
                continue;
            }
            const double sepAstrometric =
                vur::AngularDistance(astrometric.ra[b], astrometric.dec[b], ara, adec) / Arcsec;
            worstPlanet = std::max({worstPlanet, sepApparent, sepAstrometric});
            EXPECT_LT(sepApparent, 3.0) << names[b] << " apparent at JD " << jd << ": " << sepApparent << "\"";
            EXPECT_LT(sepAstrometric, 3.0) << names[b] << " astrometric at JD " << jd << ": " << sepAstrometric << "\"";
        }
    }
    std::printf("largest difference from PyEphem: Sun and planets %.2f\", Moon %.2f\"\n", worstPlanet, worstMoon);
}

} // namespace
