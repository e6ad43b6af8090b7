// Offsets of planetary satellites from their planet against PyEphem (whose satellite
// places for 1999-2020 come from the IMCCE's numerical theories) run at test time.
#include "pyephem.h"

#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

struct Planet {
    const char *planet;
    std::int16_t code;
    std::vector<const char *> moons;
    std::vector<double> toleranceArcsec;
};

// The library's offsets against PyEphem's every `step` days from `first` to `last`
// (Julian days); prints the largest difference per planet.
void compareWithPyEphem(const std::vector<Planet> &planets, double first, double last, double step)
{
    // PyEphem's Uranian satellites sit 7% too far from the planet (Oberon 616,600 km
    // from Uranus on the sky, against a semi-major axis of 583,500 km), the same factor
    // for all five: its offsets are scaled by that factor, fitted below and checked to
    // be one number, so the directions are compared; our distances follow from the
    // theory's mean motions by Kepler's third law.
    std::ostringstream script;
    script << "import ephem, sys\n"
              "groups = [";
    for (const Planet &p : planets) {
        script << "(ephem." << p.planet << "(), [";
        for (const char *m : p.moons)
            script << "ephem." << m << "(), ";
        script << "]), ";
    }
    script << "]\n"
              "for line in sys.stdin:\n"
              "  d = ephem.Date(float(line) - 2415020.0)\n"
              "  out = []\n"
              "  for planet, moons in groups:\n"
              "    planet.compute(d)\n"
              "    for m in moons:\n"
              "      m.compute(d)\n"
              "      out += [repr(float(m.a_ra) - float(planet.a_ra)), repr(float(m.a_dec) - float(planet.a_dec)), "
              "repr(float(planet.a_dec))]\n"
              "  print(' '.join(out))\n";
    std::vector<double> dates;
    bool ok = false;
    std::istringstream lines = qor::test::runPyEphemOverDates(script.str(), first, last, step, dates, ok);
    ASSERT_TRUE(ok);
    struct Offset {
        double ours[2], theirs[2];
    };
    std::vector<std::vector<std::vector<Offset>>> table(planets.size());
    constexpr double ToArcsec = 180.0 * 3600.0 / 3.14159265358979323846;
    for (double jd : dates) {
        vur::DateRecord date;
        vur::JulianDay2Date(jd, 1, date);
        for (std::size_t p = 0; p < planets.size(); ++p) {
            double ra[8] = {}, dec[8] = {};
            std::int16_t error = -1;
            ASSERT_EQ(vur::SatellitePositionsIMCCE(date, planets[p].code, ra, dec, error), 1);
            EXPECT_EQ(error, 0);
            std::vector<Offset> row;
            for (std::size_t m = 0; m < planets[p].moons.size(); ++m) {
                double dra = 0, ddec = 0, planetDec = 0;
                lines >> dra >> ddec >> planetDec;
                row.push_back({{ra[m] * std::cos(planetDec), dec[m]},
                               {std::remainder(dra, 2 * 3.14159265358979323846) * ToArcsec, ddec * ToArcsec}});
            }
            table[p].push_back(row);
        }
    }
    std::vector<double> worst(planets.size(), 0.0);
    for (std::size_t p = 0; p < planets.size(); ++p) {
        double scale = 1.0;
        if (planets[p].code == 3) {
            double sxy = 0, syy = 0;
            for (const auto &row : table[p])
                for (const Offset &o : row) {
                    sxy += o.ours[0] * o.theirs[0] + o.ours[1] * o.theirs[1];
                    syy += o.theirs[0] * o.theirs[0] + o.theirs[1] * o.theirs[1];
                }
            scale = sxy / syy;
            EXPECT_NEAR(scale, 0.935, 0.003);
        }
        for (std::size_t d = 0; d < dates.size(); ++d)
            for (std::size_t m = 0; m < planets[p].moons.size(); ++m) {
                const Offset &o = table[p][d][m];
                const double off = std::hypot(o.ours[0] - scale * o.theirs[0], o.ours[1] - scale * o.theirs[1]);
                worst[p] = std::max(worst[p], off);
                EXPECT_LT(off, planets[p].toleranceArcsec[m])
                    << planets[p].moons[m] << " at JD " << dates[d] << ": ours (" << o.ours[0] << ", " << o.ours[1]
                    << ")\", PyEphem (" << o.theirs[0] << ", " << o.theirs[1] << ")\" times " << scale;
            }
    }
    for (std::size_t p = 0; p < planets.size(); ++p)
        std::printf("largest %s satellite difference from PyEphem: %.2f\"\n", planets[p].planet, worst[p]);
}

TEST(Satellites, OffsetsAgainstPyEphem2000To2020)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // Galilean satellites 1" (Callisto 1.5": Meeus' E5 series against the IMCCE's
    // theory), the others 2" (Hyperion 2.5", the least regular orbit), as angles on
    // the sky. PyEphem puts a satellite at the planet's right ascension plus its offset
    // on the sky (not divided by cos delta), so its right-ascension difference is our
    // offset times cos delta.
    const std::vector<Planet> planets = {
        {"Mars", 0, {"Phobos", "Deimos"}, {2.0, 2.0}},
        {"Jupiter", 1, {"Io", "Europa", "Ganymede", "Callisto"}, {1.0, 1.0, 1.0, 1.5}},
        {"Saturn", 2, {"Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Hyperion", "Iapetus"},
         {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.5, 2.0}},
        {"Uranus", 3, {"Miranda", "Ariel", "Umbriel", "Titania", "Oberon"}, {2.0, 2.0, 2.0, 2.0, 2.0}},
    };
    compareWithPyEphem(planets, 2451545.25, 2458849.5, 37.17);
}

// The years the chart now draws from the library instead of the script: PyEphem's IMCCE
// tables reach 2039. Past 2020 they are the IMCCE's theories taken beyond the data they
// were fitted to: Hyperion drifts to 5", Iapetus to 2.5", Callisto to 1.7"; the others
// keep their 2000-2020 agreement.
TEST(Satellites, OffsetsAgainstPyEphem2021To2039)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    const std::vector<Planet> planets = {
        {"Mars", 0, {"Phobos", "Deimos"}, {2.0, 2.0}},
        {"Jupiter", 1, {"Io", "Europa", "Ganymede", "Callisto"}, {1.0, 1.2, 1.5, 1.8}},
        {"Saturn", 2, {"Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Hyperion", "Iapetus"},
         {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 5.5, 3.0}},
        {"Uranus", 3, {"Miranda", "Ariel", "Umbriel", "Titania", "Oberon"}, {2.0, 2.0, 2.0, 2.0, 2.0}},
    };
    // 2021-01-01 to 2039-12-01 (PyEphem's tables end within 2040).
    compareWithPyEphem(planets, 2459215.75, 2466124.5, 23.31);
}

TEST(Satellites, UnknownPlanetCodeFails)
{
    vur::DateRecord date;
    double ra[8], dec[8];
    std::int16_t error = 0;
    EXPECT_NE(vur::SatellitePositionsIMCCE(date, 4, ra, dec, error), 1);
    EXPECT_EQ(error, vur::ErrSatelliteTheory);
    EXPECT_NE(vur::SatellitePositionsIMCCE(date, -1, ra, dec, error), 1);
}

} // namespace
