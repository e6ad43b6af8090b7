// The Sun and the Moon of the sky-background colour on the real theory files: the Sun's
// altitude against an independent chain (ERFA: Earth ephemeris eraEpv00, then
// eraAtco13 from the astrometric place to the observed one), for each site, theory
// file and equinox setting, and the cache that keeps them.
#include "chart/painter/skycolours.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <erfa.h>

using namespace qor::chart;

namespace {

constexpr double Deg = M_PI / 180.0;
// Light time and aberration (20") are left out of the reference; the precession of the
// 26 years since J2000 that a missed J2000 -> date step would leave is 0.36 degree.
constexpr double SunToleranceDeg = 0.02;

struct Site {
    const char *name;
    double latitudeDeg, eastLongitudeDeg;
};
const Site Paris{"Paris", 48.8566, 2.3522};
const Site Sydney{"Sydney", -33.8688, 151.2093};

vur::DateRecord utDate(int y, int mo, int d, int h, int mi)
{
    vur::DateRecord r;
    r.Year = std::int16_t(y);
    r.Month = std::int16_t(mo);
    r.Day = std::int16_t(d);
    r.Hour = std::int16_t(h);
    r.Minute = std::int16_t(mi);
    r.Second = 0.0;
    return r;
}

SkyBrightnessInputs inputs(const Site &s, const vur::DateRecord &ut, const QString &folder, int theory,
                           int equinoxOfDate)
{
    SkyBrightnessInputs in;
    in.site.Latitude = s.latitudeDeg * Deg;
    in.site.Longitude = -s.eastLongitudeDeg * Deg;
    in.site.Altitude = 0;
    in.instant.Date = ut;
    in.instant.SiderealTime = vur::SideralTime(ut, in.site);
    in.dataFolder = folder;
    in.planetaryTheory = std::int16_t(theory);
    in.equinoxOfDate = std::int16_t(equinoxOfDate);
    return in;
}

// Geometric altitude (degrees, no refraction) of the Sun by ERFA.
double referenceSunAltitude(const Site &s, const vur::DateRecord &ut)
{
    double utc1 = 0, utc2 = 0;
    eraDtf2d("UTC", ut.Year, ut.Month, ut.Day, ut.Hour, ut.Minute, ut.Second, &utc1, &utc2);
    double tai1 = 0, tai2 = 0, tt1 = 0, tt2 = 0;
    eraUtctai(utc1, utc2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    double pvh[2][3], pvb[2][3];
    eraEpv00(tt1, tt2, pvh, pvb);
    double sun[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
    double ra = 0, dec = 0;
    eraC2s(sun, &ra, &dec);
    double aob = 0, zob = 0, hob = 0, dob = 0, rob = 0, eo = 0;
    eraAtco13(eraAnp(ra), dec, 0, 0, 0, 0, utc1, utc2, 0.0, s.eastLongitudeDeg * Deg, s.latitudeDeg * Deg, 0.0,
              0, 0, 0.0, 0.0, 0.0, 0.0, &aob, &zob, &hob, &dob, &rob, &eo);
    return 90.0 - zob / Deg;
}

QString dataFolder()
{
    return QDir(qor::test::dataDir()).absolutePath();
}

#define REQUIRE_THEORY_FILES()                                                                             \
    ASSERT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/vur.b98"))                                  \
                && QFile::exists(dataFolder() + QStringLiteral("/vur.bdl")))                              \
        << "theory files missing in " << dataFolder().toStdString()

} // namespace

TEST(SkyBrightnessBodies, SunAltitudeForEachSiteTheoryAndEquinox)
{
    REQUIRE_THEORY_FILES();
    vur::UpdateRefractionInDLL(0);
    // vur.bdl covers 1987-2009 only, vur.b98 1800-2200.
    const struct {
        const char *name;
        Site site;
        vur::DateRecord ut;
        int theory, equinoxOfDate;
    } rows[] = {
        {"Paris, 2026 evening, vur.b98, J2000 positions", Paris, utDate(2026, 1, 15, 16, 30), 1, 0},
        {"Paris, 2026 evening, vur.b98, positions of date", Paris, utDate(2026, 1, 15, 16, 30), 1, 1},
        {"Sydney, 2026 morning, vur.b98, J2000 positions", Sydney, utDate(2026, 1, 15, 20, 0), 1, 0},
        {"Paris, 2005 solstice, vur.bdl, J2000 positions", Paris, utDate(2005, 6, 21, 12, 0), 0, 0},
        {"Sydney, 2005 solstice, vur.bdl, positions of date", Sydney, utDate(2005, 6, 21, 0, 0), 0, 1},
    };
    for (const auto &r : rows) {
        const SunMoonAltitudes a = ComputeSunMoonAltitudes(inputs(r.site, r.ut, dataFolder(), r.theory,
                                                                  r.equinoxOfDate));
        const double expected = referenceSunAltitude(r.site, r.ut);
        EXPECT_NEAR(a.sunAltitude / Deg, expected, SunToleranceDeg) << r.name;
        EXPECT_GE(a.moonPhase, 0.0) << r.name;
        EXPECT_LE(a.moonPhase, 1.0) << r.name;
    }
}

// A folder holding only one theory file: the theory setting decides which file is read.
TEST(SkyBrightnessBodies, TheorySettingChoosesTheFile)
{
    REQUIRE_THEORY_FILES();
    vur::UpdateRefractionInDLL(0);
    QTemporaryDir onlyBdl;
    ASSERT_TRUE(QFile::copy(dataFolder() + QStringLiteral("/vur.bdl"), onlyBdl.filePath(QStringLiteral("vur.bdl"))));
    const vur::DateRecord ut = utDate(2005, 6, 21, 12, 0);
    const double expected = referenceSunAltitude(Paris, ut);
    const SunMoonAltitudes bdl = ComputeSunMoonAltitudes(inputs(Paris, ut, onlyBdl.path(), 0, 0));
    EXPECT_NEAR(bdl.sunAltitude / Deg, expected, SunToleranceDeg);
    // vur.b98 is missing: the Sun is taken at 0 h, 0 degrees, well away from its place.
    const SunMoonAltitudes b98 = ComputeSunMoonAltitudes(inputs(Paris, ut, onlyBdl.path(), 1, 0));
    EXPECT_GT(std::fabs(b98.sunAltitude / Deg - expected), 5.0);
}

// The cache follows every input: a change of site, folder or setting at the same
// instant gives what a fresh computation gives.
TEST(SkyBrightnessBodies, CacheKeyedOnEverythingItReads)
{
    REQUIRE_THEORY_FILES();
    vur::UpdateRefractionInDLL(0);
    QTemporaryDir onlyBdl;
    ASSERT_TRUE(QFile::copy(dataFolder() + QStringLiteral("/vur.bdl"), onlyBdl.filePath(QStringLiteral("vur.bdl"))));
    const vur::DateRecord ut = utDate(2005, 6, 21, 21, 0); // night in Paris, day in Sydney
    const struct {
        const char *name;
        SkyBrightnessInputs in;
    } steps[] = {
        {"Paris", inputs(Paris, ut, dataFolder(), 1, 0)},
        {"Sydney, same instant", inputs(Sydney, ut, dataFolder(), 1, 0)},
        {"Sydney, positions of date", inputs(Sydney, ut, dataFolder(), 1, 1)},
        {"Sydney, vur.bdl", inputs(Sydney, ut, dataFolder(), 0, 1)},
        {"Sydney, a folder without vur.b98", inputs(Sydney, ut, onlyBdl.path(), 1, 1)},
        {"Paris again", inputs(Paris, ut, dataFolder(), 1, 0)},
    };
    SunMoonCache cache;
    for (const auto &s : steps) {
        const SunMoonAltitudes fresh = ComputeSunMoonAltitudes(s.in);
        const SunMoonAltitudes &cached = cache.get(s.in);
        EXPECT_DOUBLE_EQ(cached.sunAltitude, fresh.sunAltitude) << s.name;
        EXPECT_DOUBLE_EQ(cached.moonAltitude, fresh.moonAltitude) << s.name;
        EXPECT_DOUBLE_EQ(cached.moonPhase, fresh.moonPhase) << s.name;
    }
    // Refraction raises a Sun near the horizon: the switch is part of the key too.
    const vur::DateRecord sunset = utDate(2005, 6, 21, 19, 50);
    const SkyBrightnessInputs low = inputs(Paris, sunset, dataFolder(), 1, 0);
    const double without = cache.get(low).sunAltitude;
    vur::UpdateRefractionInDLL(1);
    const double with = cache.get(low).sunAltitude;
    vur::UpdateRefractionInDLL(0);
    EXPECT_GT(with - without, 0.1 * Deg);
}
