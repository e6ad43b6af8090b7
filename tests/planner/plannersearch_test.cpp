// The planner's catalogue searches on the real data files: Paris, 2024-01-15 21:00 UT. The
// altitudes are checked against ERFA called here (IAU 2006/2000A precession-nutation,
// Greenwich apparent sidereal time, eraHd2ae), without refraction.
#include "planner/plannercompute.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/vur.h"

#include <erfa.h>
#include <gtest/gtest.h>
#include <cmath>

using namespace qor;
using namespace qor::planner;

namespace {

// One arcsecond in radians: a half turn is 180 x 3600 = 648000 arcseconds.
constexpr double kArcsec = M_PI / 648000.0;

// Longitudes count west as positive, so Paris, 2.3522 degrees east, is entered as a negative
// number. The ERFA check below depends on this sign.
vur::PlannerSky parisSky()
{
    vur::PlannerSky sky;
    sky.Site.Latitude = vur::D2R(48.8566);
    sky.Site.Longitude = vur::D2R(-2.3522);
    sky.Site.Altitude = 35;
    vur::DateRecord d;
    d.Day = 15;
    d.Month = 1;
    d.Year = 2024;
    d.Hour = 21;
    sky.JulianDay = vur::Date2JulianDay(d);
    sky.SiderealTime = vur::SideralTime(d, sky.Site);
    return sky;
}

// Criteria without limits: -1000 marks an unused angle or size bound, 1000 an unused magnitude
// bound. A test then sets just the fields it is about.
vur::PlannerCriteria deepSky(const QString &folder)
{
    vur::PlannerCriteria c = vur::EmptyPlannerCriteria();
    c.CentreRA = c.CentreDE = c.ZoneDiameter = c.ZoneWidthRA = c.ZoneHeightDE = -1000;
    c.MagPrimMin = c.MagPrimMax = 1000;
    c.AzMin = c.AzMax = c.AltMin = c.AltMax = -1000;
    c.SizeMin = c.SizeMax = -1000;
    c.MaxEntries = 2000;
    std::memset(c.CatalogueFolder, 0, 128);
    // At most 127 of the 128 cleared bytes are written, so a zero byte still ends the name; a
    // longer path is cut.
    std::memcpy(c.CatalogueFolder, folder.toLocal8Bit().constData(), std::min<int>(127, folder.toLocal8Bit().size()));
    for (int k : {8, 10, 11, 12, 14, 16})
        c.Kinds[k] = 1;
    for (auto &g : c.GalaxyClasses)
        g = 1;
    return c;
}

class PlannerSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::dataDir().isEmpty())
            GTEST_SKIP() << "no catalogue data built";
        // eraHd2ae gives geometric altitudes. With refraction left on, an object at 20 degrees
        // would stand more than two arcminutes too high, far beyond the one arcsecond allowed.
        vur::UpdateRefractionInDLL(0);
        // The star searches read the data folder of the last chart computation.
        vur::catalog::libraryStore().setFolder(test::dataDir().toStdString());
    }
};

} // namespace

TEST_F(PlannerSearch, DeepSkyAltitudesAgreeWithErfa)
{
    const vur::PlannerSky sky = parisSky();
    vur::PlannerCriteria c = deepSky(test::dataDir());
    c.AltMin = float(vur::D2R(20));
    c.MagPrimMax = 15;
    c.MagWithout = 1;
    PlannerList list;
    std::int32_t error = 0;
    const std::int16_t status = SearchRngcic(c, list, 0, error, sky);
    // Error 5499 only says that the list is full; the entries found by then are complete and can
    // be checked.
    ASSERT_TRUE(status == 0 || error == 5499) << error;
    ASSERT_GT(list.count, 100);
    // ERFA: TT from UT with the library's Delta T, UT1 taken as UT.
    const double tt = sky.JulianDay + vur::DeltaT(sky.JulianDay) / 86400.0;
    double rnpb[3][3];
    eraPnm06a(2400000.5, tt - 2400000.5, rnpb);
    const double gst = eraGst06a(2400000.5, sky.JulianDay - 2400000.5, 2400000.5, tt - 2400000.5);
    // Local sidereal time is Greenwich time plus the east longitude, hence minus this
    // west-positive one.
    const double last = gst - sky.Site.Longitude;
    double worst = 0;
    for (int i = 0; i < list.count; ++i) {
        const vur::PlannerEntry &e = list.at(i);
        double p[3], q[3];
        eraS2c(e.RA, e.DE, p);
        // Only bias, precession and nutation turn the catalogue place into the place of date.
        // Aberration, up to 20", is left out, so the one-arcsecond limit also holds the library to
        // altitudes without it.
        eraRxp(rnpb, p, q);
        double ra, de;
        eraC2s(q, &ra, &de);
        double az, el;
        eraHd2ae(last - ra, de, sky.Site.Latitude, &az, &el);
        worst = std::max(worst, std::fabs(el - e.Altitude));
        // The remainder lies within half a turn either way, so azimuths of 359.9999 and 0.0001
        // degrees differ by 0.0002. The cosine below turns the difference into a distance on the
        // sky, since azimuth spreads without limit near the zenith.
        double daz = std::remainder(az - e.Azimuth, 2 * M_PI);
        worst = std::max(worst, std::fabs(daz) * std::cos(el));
        EXPECT_GE(e.Altitude, float(vur::D2R(20)));
        EXPECT_LE(e.Magnitude, 15.0f);
        EXPECT_TRUE(IsDeepSkyType(e.Kind));
    }
    // Single-precision storage of the angles (about 0.03") plus the float inputs.
    EXPECT_LT(worst, 1.0 * kArcsec) << worst / kArcsec << "\"";
}

TEST_F(PlannerSearch, MoreThanTwoThousandMatchesReport5499)
{
    const vur::PlannerSky sky = parisSky();
    vur::PlannerCriteria c = deepSky(test::dataDir());
    PlannerList list;
    std::int32_t error = 0;
    // With no zone and no magnitude limit the search meets more objects than MaxEntries. It then
    // returns -1 but keeps the 2000 entries already found.
    EXPECT_EQ(SearchRngcic(c, list, 0, error, sky), -1);
    EXPECT_EQ(error, 5499);
    EXPECT_EQ(list.count, 2000);
}

TEST_F(PlannerSearch, ZoneAndKindsNarrowTheList)
{
    const vur::PlannerSky sky = parisSky();
    vur::PlannerCriteria c = deepSky(test::dataDir());
    // 2 degrees around M 42 (5 h 35 m 17 s, -5 deg 23 min).
    c.CentreRA = float(vur::Hms2R(5, 35, 17));
    c.CentreDE = float(vur::Dms2R(1, 5, 23, 0));
    c.ZoneDiameter = float(vur::D2R(2));
    PlannerList list;
    std::int32_t error = 0;
    ASSERT_EQ(SearchRngcic(c, list, 0, error, sky), 0);
    ASSERT_GT(list.count, 0);
    bool m42 = false;
    for (int i = 0; i < list.count; ++i) {
        const vur::PlannerEntry &e = list.at(i);
        // The criterion is a diameter, so a match lies within half of it, 1 degree. The extra 1e-6
        // radian, about 0.2", absorbs the rounding of the float angles.
        EXPECT_LE(vur::AngularDistance(c.CentreRA, c.CentreDE, e.RA, e.DE), vur::D2R(1) + 1e-6);
        if (EntryName2(e) == QStringLiteral("Messier 42"))
            m42 = true;
    }
    EXPECT_TRUE(m42);
    // Galaxies only: no nebula survives.
    for (int k : {10, 11, 12, 14, 16})
        c.Kinds[k] = 0;
    // The same list is searched into again, so this also shows that the second search replaces the
    // nebulae of the first.
    ASSERT_EQ(SearchRngcic(c, list, 0, error, sky), 0);
    for (int i = 0; i < list.count; ++i)
        EXPECT_EQ(list.at(i).Kind, 8);
}

TEST_F(PlannerSearch, StarSourcesFillTheirFields)
{
    const vur::PlannerSky sky = parisSky();
    vur::PlannerCriteria c = deepSky(QString());
    c.MagPrimMax = 3;
    c.MagWithout = 1;
    c.SpecType = 2; // B
    c.SpecWithout = 1;
    PlannerList list;
    std::int32_t error = 0;
    // The library writes through a raw pointer into the list's storage and returns the number of
    // entries by reference in list.count.
    ASSERT_EQ(vur::ComputePlannerHipparcos(c, list.entries.data(), 0, 0, list.count, error, sky), 0);
    ASSERT_GT(list.count, 5);
    bool distance = false;
    for (int i = 0; i < list.count; ++i) {
        EXPECT_TRUE(EntrySpectralType(list.at(i)).startsWith(QLatin1Char('B'))) << EntryName(list.at(i)).toStdString() << " " << EntrySpectralType(list.at(i)).toStdString();
        distance = distance || list.at(i).Distance > 0;
    }
    EXPECT_TRUE(distance);
    c.SpecType = 0;
    c.SepComparison = 4; // > 10"
    c.SepValue1 = 10;
    c.SepValue2 = -1000;
    ASSERT_EQ(vur::ComputePlannerWDS(1, c, list.entries.data(), 0, list.count, error, sky), 0);
    for (int i = 0; i < list.count; ++i)
        EXPECT_GT(list.at(i).Separation, 10.0f);
}
