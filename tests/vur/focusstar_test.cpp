// Focusing-star choice: the rules on a small fixture (magnitude window, distance limit,
// stars without an SAO number, the nearest star, the wrap of right ascension at 0 h), and
// on the real star file against the places PyEphem gives for its named bright stars.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "pyephem.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/focusstar.h"
#include "vur/vur.h"

namespace {

constexpr double Deg = M_PI / 180.0;

vur::catalog::StarRecord star(double raDeg, double decDeg, double vmag, std::int32_t sao)
{
    vur::catalog::StarRecord s{};
    const double ra = raDeg * Deg, dec = decDeg * Deg;
    s.x = float(std::cos(dec) * std::cos(ra));
    s.y = float(std::cos(dec) * std::sin(ra));
    s.z = float(std::sin(dec));
    s.vmag = std::int16_t(std::lround(vmag * 1000.0));
    s.bv = -32768;
    s.id = sao;
    s.constellation = -1;
    return s;
}

double separationDeg(double ra1, double dec1, double ra2, double dec2)
{
    return vur::AngularDistance(ra1, dec1, ra2, dec2) / Deg;
}

} // namespace

TEST(FocusStar, RulesOnAFixture)
{
    // Centre (359.5°, +20°). The nearest stars break one rule each; the valid ones lie at
    // 2° (across 0 h), 3° and 12°.
    const std::vector<vur::catalog::StarRecord> stars = {
        star(359.6, 20.0, 4.5, 0),        // nearest, but no SAO number
        star(359.5, 20.3, 4.76, 11),      // just too faint for 4.25..4.75
        star(359.5, 19.8, 4.24, 12),      // just too bright
        star(1.6, 20.0, 4.75, 13),        // 2° away across 0 h, on the upper magnitude limit
        star(359.5, 23.0, 4.25, 14),      // 3° away, on the lower limit
        star(359.5, 32.0, 4.5, 15),       // 12° away: beyond 10°
        [] { auto s = star(359.5, 20.1, 4.5, 16); s.vmag = -32768; return s; }(), // no magnitude
    };
    struct Case {
        double lo, hi, maxDeg;
        std::int16_t result;
        double raDeg, decDeg;
    } cases[] = {
        {4.25, 4.75, 10.0, vur::FocusStarFound, 1.6, 20.0},
        {4.26, 4.74, 10.0, vur::FocusStarNoneFound, 0, 0},  // only 13 and 14 fit a wider window
        {4.25, 4.74, 10.0, vur::FocusStarFound, 359.5, 23.0},
        {4.25, 4.75, 1.5, vur::FocusStarNoneFound, 0, 0},
        {4.4, 4.6, 15.0, vur::FocusStarFound, 359.5, 32.0},
        {5.0, 4.0, 10.0, vur::FocusStarNoneFound, 0, 0},    // empty window
    };
    for (const Case &c : cases) {
        double ra = -1, dec = -1;
        const auto r = vur::FocusStarSAOIn(stars.data(), std::uint32_t(stars.size()), 359.5 * Deg, 20.0 * Deg, c.lo,
                                           c.hi, 0, c.maxDeg * Deg, ra, dec);
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " within " << c.maxDeg);
        ASSERT_EQ(r, c.result);
        if (r == vur::FocusStarFound) {
            EXPECT_GE(ra, 0.0);
            EXPECT_LT(ra, 2 * M_PI);
            EXPECT_LT(separationDeg(ra, dec, c.raDeg * Deg, c.decDeg * Deg), 1e-4);
        }
    }
    // The azimuth origin does not change the answer; a bad centre finds nothing.
    double ra1, dec1, ra2, dec2;
    ASSERT_EQ(vur::FocusStarSAOIn(stars.data(), 7, 359.5 * Deg, 20.0 * Deg, 4.25, 4.75, 1, 10 * Deg, ra1, dec1), 0);
    ASSERT_EQ(vur::FocusStarSAOIn(stars.data(), 7, 359.5 * Deg, 20.0 * Deg, 4.25, 4.75, 0, 10 * Deg, ra2, dec2), 0);
    EXPECT_EQ(ra1, ra2);
    EXPECT_EQ(dec1, dec2);
    EXPECT_EQ(vur::FocusStarSAOIn(stars.data(), 7, NAN, 0.0, 0, 9, 0, 10 * Deg, ra1, dec1), vur::FocusStarNoneFound);
    EXPECT_EQ(vur::FocusStarSAOIn(nullptr, 0, 0.0, 0.0, 0, 9, 0, 10 * Deg, ra1, dec1), vur::FocusStarNoneFound);
}

TEST(FocusStar, UnreadableStarFileIsAFailureWithItsMessage)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    vur::catalog::libraryStore().setFolder(empty.path().toStdString());
    double ra, dec;
    std::int32_t error = 0;
    EXPECT_EQ(vur::FocusStarSAO(1.0, 0.5, 0, 9, 0, 10 * Deg, ra, dec, error), vur::FocusStarFailed);
    EXPECT_EQ(error, 6143);
}

TEST(FocusStar, RealStarFileFindsPyEphemBrightStars)
{
    const QString data = qor::test::dataDir();
    ASSERT_FALSE(data.isEmpty()) << "run tools/build-data.sh <build>/bin/catalog or set QOR_DATA_DIR";
    ASSERT_TRUE(QFile::exists(data + "/vur.hip"));
    vur::catalog::libraryStore().setFolder(QDir(data).absolutePath().toStdString());
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // J2000 places and magnitudes of PyEphem's named stars (its own catalogue).
    const std::string script = R"(
import ephem
for name in ['Vega', 'Arcturus', 'Deneb', 'Altair', 'Polaris', 'Rigel', 'Spica', 'Antares',
             'Regulus', 'Aldebaran', 'Fomalhaut', 'Alphard', 'Mirach', 'Alioth']:
    s = ephem.star(name)
    s.compute('2000/1/1 12:00', epoch='2000')
    print(name, float(s.a_ra), float(s.a_dec), s.mag)
)";
    bool ok = false;
    std::istringstream in(qor::test::runPyEphem(script, "", ok));
    ASSERT_TRUE(ok);
    int checked = 0;
    std::string name;
    double ra, dec, mag;
    while (in >> name >> ra >> dec >> mag) {
        SCOPED_TRACE(name);
        // Search 0.4° south of the star with a half-magnitude window around PyEphem's value.
        const double cDec = dec - 0.4 * Deg;
        double fRa = 0, fDec = 0;
        std::int32_t error = -1;
        ASSERT_EQ(vur::FocusStarSAO(ra, cDec, mag - 0.25, mag + 0.25, 0, 10 * Deg, fRa, fDec, error),
                  vur::FocusStarFound);
        EXPECT_EQ(error, 0);
        // Proper motion is left out: within 1.5' of the catalogue place.
        EXPECT_LT(separationDeg(fRa, fDec, ra, dec) * 60.0, 1.5);
        ++checked;
    }
    EXPECT_EQ(checked, 14);
    // A sky window with no star that bright: Vega's place with magnitudes -5 to -4.
    double fRa, fDec;
    std::int32_t error = 0;
    EXPECT_EQ(vur::FocusStarSAO(4.8737, 0.6769, -5.0, -4.0, 0, 10 * Deg, fRa, fDec, error),
              vur::FocusStarNoneFound);
}
