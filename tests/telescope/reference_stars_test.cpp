// SAO look-ups by number and name on the data folder's star files, and the reference-star
// lists shipped in the data folder.
#include "telescope/mount/referencestars.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "libraries/vur/catalogstore.h"
#include "libraries/vur/vur.h"
#include "support/testsupport.h"
#include "../vur/pyephem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <sstream>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;

namespace {
class ReferenceStars : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = test::dataDir();
        if (!QFile::exists(QDir(m_data).filePath("vur.hip")))
            GTEST_SKIP() << "no data folder";
        vur::catalog::libraryStore().setFolder(m_data.toStdString());
    }
    QString m_data;
};

double arcsec(double radians)
{
    return radians * 180.0 / M_PI * 3600.0;
}
} // namespace

TEST_F(ReferenceStars, NamesAndNumbersFindTheSameStar)
{
    // Polaris, SAO 308: J2000 02h31m49.09s +89°15'50.8" (Hipparcos, epoch J2000 position).
    struct Row {
        const char *name;
        std::int32_t sao;
    } rows[] = {{"alpha UMi", 308}, {"alf umi", 308}, {"SAO 308", 308}, {"61 Cyg", 70919}, {"alpha Lyr", 67174}};
    for (const auto &r : rows) {
        double ra = 0, dec = 0;
        std::int32_t sao = 0;
        ASSERT_EQ(vur::SearchSaoName(r.name, ra, dec, sao), 0) << r.name;
        EXPECT_EQ(sao, r.sao) << r.name;
    }
    double ra = 0, dec = 0;
    ASSERT_EQ(vur::SearchSaoNum(308, ra, dec), 0);
    EXPECT_NEAR(arcsec(ra), arcsec(vur::Hms2R(2, 31, 49.09)), 60.0 * 15);
    EXPECT_NEAR(arcsec(dec), arcsec(vur::Dms2R(0, 89, 15, 50.8)), 60.0);
    std::int32_t sao = 0;
    EXPECT_LT(vur::SearchSaoName("no such star", ra, dec, sao), 0);
    EXPECT_LT(vur::SearchSaoNum(999999999, ra, dec), 0);
}

TEST_F(ReferenceStars, ShippedListsResolveEveryStar)
{
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    for (bool polar : {false, true}) {
        const QString path = ReferenceStarFilePath(polar, QString(), QString(), m_data);
        const ReferenceStarLoad load = LoadReferenceStars(path, polar, true, messages);
        EXPECT_TRUE(load.fileRead) << path.toStdString();
        // Every star line of the file: the lines that are neither empty nor comments.
        std::size_t lines = 0;
        for (const QByteArray &line : test::readFile(path).split('\n'))
            lines += !line.trimmed().isEmpty() && !line.startsWith('#');
        EXPECT_GT(lines, 5u) << path.toStdString();
        EXPECT_EQ(load.stars.size(), lines) << path.toStdString();
        for (const auto &b : sink.boxes())
            ADD_FAILURE() << b.text.toStdString();
        sink.clear();
    }
}

TEST_F(ReferenceStars, NumbersUnknownNamesAndTheLimit)
{
    QTemporaryDir dir;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    const QString path = dir.filePath("vur.vrs");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray body = "# comment\r\n\r\n308\r\nnot a star\r\nalpha Lyr\r\n";
    for (int i = 0; i < 520; ++i)
        body += "alpha UMi\r\n";
    f.write(body);
    f.close();
    const ReferenceStarLoad load = LoadReferenceStars(path, false, true, messages);
    ASSERT_EQ(load.stars.size(), 512u);
    EXPECT_EQ(load.stars[0].text, "308");
    EXPECT_EQ(load.stars[1].text, "alpha Lyr"); // the unknown name leaves no gap
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_TRUE(sink.boxes()[0].text.contains("not a star"));
    sink.clear();
    const ReferenceStarLoad none = LoadReferenceStars(dir.filePath("missing.prs"), true, false, messages);
    EXPECT_FALSE(none.fileRead);
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(ReferenceStarFilePath(false, dir.path(), "/nowhere", "/cat"), path);
    EXPECT_EQ(ReferenceStarFilePath(true, dir.path(), "/nowhere", "/cat"), "/cat/vur.prs");
}

// The all-sky view is centred on the point 80° above the south horizon. Reference: PyEphem's
// radec_of (no refraction) at Paris, 2024-01-15 21:00 UT, taken to J2000 by its precession.
// Tolerance 1′: PyEphem's place is apparent (aberration and nutation, < 40″ together) and the
// view centre is a single-precision float.
TEST(ReferenceStarViews, AllSkyCentreAgreesWithPyEphem)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem not installed";
    const char *script = R"(import ephem
o = ephem.Observer()
o.lat, o.lon, o.elevation, o.pressure = '48.85', '2.35', 0, 0
o.date = ephem.Date('2024/01/15 21:00:00')
o.epoch = o.date
ra, dec = o.radec_of('180', '80')
j = ephem.Equatorial(ephem.Equatorial(ra, dec, epoch=o.date), epoch=ephem.J2000)
print('%.9f %.9f' % (float(j.ra), float(j.dec)))
)";
    bool ok = false;
    std::istringstream in(test::runPyEphem(script, "", ok));
    ASSERT_TRUE(ok);
    double raRef = 0, deRef = 0;
    in >> raRef >> deRef;

    const std::int16_t refraction = vur::RefractionInDLL();
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite site;
    site.Latitude = vur::D2R(48.85);
    site.Longitude = vur::D2R(-2.35);
    vur::ChartInstant instant;
    instant.Date.Day = 15, instant.Date.Month = 1, instant.Date.Year = 2024, instant.Date.Hour = 21;
    instant.SiderealTime = vur::SideralTime(instant.Date, site);
    const ReferenceStarView v = ReferenceStarViewFor(false, true, true, false, instant, site);
    vur::UpdateRefractionInDLL(refraction);

    EXPECT_EQ(v.mapField, 0);
    EXPECT_EQ(v.horizonDirection, 0);
    EXPECT_EQ(v.symmetryH, 0) << "mirroring belongs to the polar view only";
    EXPECT_NEAR(v.width, vur::D2R(200.0), 1e-6);
    EXPECT_NEAR(v.height, vur::D2R(200.0), 1e-6);
    EXPECT_NEAR(arcsec(v.de), arcsec(deRef), 60.0);
    EXPECT_NEAR(arcsec(v.ra) * std::cos(deRef), arcsec(raRef) * std::cos(deRef), 60.0);
}

TEST(ReferenceStarViews, PolarViewLooksThroughAFinderAtTheVisiblePole)
{
    vur::ObserverSite site;
    vur::ChartInstant instant;
    instant.SiderealTime = 1.25;
    struct Row {
        const char *name;
        bool mirrorH, mirrorV, south;
        std::int16_t symH, symV;
        double de;
    } rows[] = {
        {"north, plain", false, false, false, 0, 0, 1.570696326795},
        {"north, mirrored both ways", true, true, false, 1, 1, 1.570696326795},
        {"south, horizontal mirror", true, false, true, 1, 0, -1.570696326795},
    };
    for (const Row &r : rows) {
        const ReferenceStarView v = ReferenceStarViewFor(true, r.mirrorH, r.mirrorV, r.south, instant, site);
        EXPECT_EQ(v.mapField, 1) << r.name;
        EXPECT_EQ(v.horizonDirection, -1) << r.name;
        EXPECT_EQ(v.symmetryH, r.symH) << r.name;
        EXPECT_EQ(v.symmetryV, r.symV) << r.name;
        EXPECT_FLOAT_EQ(v.rotationDeg, float(1.25 * 180.0 / M_PI)) << r.name;
        EXPECT_FLOAT_EQ(v.ra, float(M_PI)) << r.name;
        EXPECT_FLOAT_EQ(v.de, float(r.de)) << r.name;
        EXPECT_NEAR(v.width, vur::D2R(10.0), 1e-7) << r.name;
        EXPECT_NEAR(v.height, vur::D2R(10.0), 1e-7) << r.name;
    }
}
