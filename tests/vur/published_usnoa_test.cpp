// The USNO-A2.0 / USNO-SA reader on zone files written as the distribution describes them:
// the chart's stars and the cone reader checked against WCSTools' scat reading the same
// files (places, numbers, magnitudes) at 0h and 24h, at zone edges and at both poles; the
// discs of the eleven-disc set as scat lays them out; the magnitude rules; what is read of
// a zone; the folders, sub-folders and names; damaged, truncated and missing files.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <set>
#include <sys/stat.h>

#include "publishedfixture.h"
#include "usnoarecords.h"
#include "vur/computeobjects_internal.h"
#include "vur/publishedstars.h"
#include "vur/usnoa.h"

namespace {

using namespace usnoa_fixture;
using published_fixture::CountingLayer;

constexpr double Deg = M_PI / 180.0;

double separationDeg(double ra1, double de1, double ra2, double de2)
{
    const double a = std::sin((de2 - de1) * Deg / 2), b = std::sin((ra2 - ra1) * Deg / 2);
    const double h = a * a + std::cos(de1 * Deg) * std::cos(de2 * Deg) * b * b;
    return 2.0 * std::asin(std::min(1.0, std::sqrt(h))) / Deg;
}

// A square chart of `fieldDeg` on (raDeg, decDeg), J2000, no refraction.
struct Chart {
    vur::ChartRequest request;
    vur::detail::ChartFrame frame;
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(20000);
    std::int32_t count = 0;
    bool full = false;
    std::string detail;

    Chart(double raDeg, double decDeg, double fieldDeg)
    {
        request.CentreRA = float(raDeg * Deg);
        request.CentreDE = float(decDeg * Deg);
        request.Field = float(fieldDeg * Deg);
        request.AspectX = request.AspectY = 1.0f;
        request.FieldOnly = 1;
        request.Staradv_usnoinms = 1;
        request.PromptUsnoa = "Insérez le CD-ROM USNO-SA1.0\nou bien le CD-ROM USNO-A2.0 N° %d";
    }
    std::int16_t run(float limit = 30.0f)
    {
        vur::ObserverSite site;
        site.Latitude = 48.85 * Deg;
        vur::detail::setUpFrame(frame, request, 1.0, 2026.0, site);
        count = 0;
        full = false;
        vur::detail::StarOutput out{objects.data(), std::int32_t(objects.size()), count, full};
        return vur::detail::writeUsnoAStars(frame, request, limit, out, detail);
    }
    std::map<std::string, const vur::ChartObject *> stars() const
    {
        std::map<std::string, const vur::ChartObject *> m;
        for (std::int32_t i = 0; i < count; ++i)
            m[objects[std::size_t(i)].Designation] = &objects[std::size_t(i)];
        return m;
    }
};

std::string idOf(int zone, std::int32_t number)
{
    char id[24];
    std::snprintf(id, sizeof id, "%04d-%08d", zone, int(number));
    return id;
}

// Filler stars of a zone band around a place, and the stars that test its edges.
std::vector<UaStar> sky()
{
    std::vector<UaStar> s;
    std::mt19937 rng(81);
    std::uniform_real_distribution<double> u(-1.5, 1.5);
    std::uniform_int_distribution<int> mag(60, 210);
    auto around = [&](double ra, double dec, int n) {
        for (int i = 0; i < n; ++i) {
            double r = ra + u(rng), d = std::clamp(dec + u(rng), -89.999, 89.999);
            r -= 360.0 * std::floor(r / 360.0);
            s.push_back({r, d, mag(rng), mag(rng), 100 + i % 50, i % 7 == 0, i % 11 == 0 ? 1 : 0});
        }
    };
    around(0.0, 0.0, 600);       // 0h on the equator: zones 0825 and 0900
    around(0.0, -89.0, 300);     // the south pole, zone 0000
    around(180.0, 89.0, 300);    // the north pole, zone 1725
    around(359.0, 82.5, 400);    // 24h at the edge of zones 1650 and 1725
    // On the edges themselves: 0h, 24h, the equator (south-polar distance 90: zone 0900),
    // +82.5 (zone 1725), and near both poles.
    s.push_back({0.0, 0.0, 101, 99});
    s.push_back({359.99999, -0.00001, 102, 98});
    s.push_back({0.00001, 82.5, 103, 97});
    s.push_back({359.5, 82.49999, 104, 96});
    s.push_back({123.0, -89.9999, 105, 95});
    s.push_back({300.0, 89.9999, 106, 94});
    return s;
}

} // namespace

TEST(UsnoAReader, DecodesTheRecordAsTheNotesDescribeIt)
{
    const std::string r = record({123.456789, -12.345678, 185, 172, 431, true, 1});
    vur::catalog::UsnoAStar s;
    vur::catalog::decodeUsnoA(reinterpret_cast<const unsigned char *>(r.data()), s);
    EXPECT_NEAR(s.ra, 123.456789, 1.5e-6);
    EXPECT_NEAR(s.dec, -12.345678, 1.5e-6);
    EXPECT_FLOAT_EQ(s.blue, 18.5f);
    EXPECT_FLOAT_EQ(s.red, 17.2f);
    EXPECT_EQ(s.field, 431);
    EXPECT_TRUE(s.matched);
    EXPECT_TRUE(s.doubtfulMagnitude);
    const std::string none = record({1.0, 1.0, 999, 0, 1, false, 0});
    vur::catalog::decodeUsnoA(reinterpret_cast<const unsigned char *>(none.data()), s);
    EXPECT_EQ(s.blue, -1000.0f) << "99.9 is no magnitude";
    EXPECT_FLOAT_EQ(s.red, 0.0f);
    EXPECT_FALSE(s.matched);
    EXPECT_FALSE(s.doubtfulMagnitude);
}

// The chart's stars and the cone reader against scat over the same files, and against the
// stars as they were written (numbered by zone and rank in the zone): every star scat lists
// well inside the field is drawn, with scat's number, place and blue magnitude; every star
// drawn is a written star at its place; every written star well inside the field is drawn.
// (scat itself leaves out some stars just past 0h in a search across 0h far from the
// equator, and the first record of a zone when its circle reaches a pole: the comparison is
// made on the stars scat lists.)
TEST(UsnoAReader, WcstoolsReadsTheSameStarsAtZeroHoursZoneEdgesAndPoles)
{
    if (!haveScat())
        GTEST_SKIP() << "scat (wcstools) is not installed: scripts/setup.sh installs it";
    QTemporaryDir dir(shortTemplate());
    const std::vector<UaStar> stars = sky();
    writeZones(dir.path(), stars);
    const std::map<std::string, UaStar> written = numbered(stars);
    const struct {
        const char *name, *catalogue, *variable;
        double ra, dec, field;
    } fields[] = {
        {"0h on the equator", "ua2", "UA2_PATH", 0.0, 0.0, 2.0},
        {"the same, USNO-SA2.0", "usa2", "USA2_PATH", 0.0, 0.0, 2.0},
        {"the same, USNO-A1.0", "ua1", "UA1_PATH", 0.0, 0.0, 2.0},
        {"the same, USNO-SA1.0", "usa1", "USA1_PATH", 0.0, 0.0, 2.0},
        {"24h side of the equator", "ua2", "UA2_PATH", 359.6, -0.3, 1.0},
        {"south pole", "ua2", "UA2_PATH", 0.0, -89.6, 2.0},
        {"north pole", "ua2", "UA2_PATH", 180.0, 89.5, 2.0},
        {"zone edge at 24h", "ua2", "UA2_PATH", 359.5, 82.5, 2.0},
        {"zone edge at 0h", "ua2", "UA2_PATH", 0.3, 82.4, 1.0},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        Chart chart(f.ra, f.dec, f.field);
        chart.request.Usnoa_path = dir.path().toStdString();
        ASSERT_EQ(chart.run(), 0) << chart.detail;
        const auto drawn = chart.stars();
        ASSERT_GT(drawn.size(), 20u);
        for (const auto &[id, o] : drawn) {
            const auto it = written.find(id);
            ASSERT_NE(it, written.end()) << id << " was not written";
            // The file holds 0.01" (2.8e-6 degrees).
            EXPECT_LE(separationDeg(o->RightAscension / Deg, o->Declination / Deg, it->second.ra, it->second.dec) * 3600.0,
                      0.0075)
                << id;
            EXPECT_FLOAT_EQ(o->Magnitude, float(it->second.blue / 10.0)) << id;
        }
        for (const auto &[id, s] : written)
            if (separationDeg(s.ra, s.dec, f.ra, f.dec) <= 0.45 * f.field) {
                EXPECT_TRUE(drawn.count(id)) << id << " not drawn";
            }

        // scat over a circle that holds the whole field (its corners at field / sqrt(2)).
        const std::vector<ScatStar> ref = scat(f.catalogue, f.variable, dir.path(), f.ra, f.dec, 0.75 * f.field * 3600.0);
        int inside = 0;
        for (const ScatStar &s : ref) {
            const std::string id = idOf(s.zone, s.number);
            if (separationDeg(s.ra, s.dec, f.ra, f.dec) > 0.45 * f.field)
                continue;
            ++inside;
            const auto it = drawn.find(id);
            ASSERT_NE(it, drawn.end()) << id << " listed by scat is not drawn";
            const vur::ChartObject &o = *it->second;
            // scat gives degrees to 7 decimals.
            EXPECT_LE(separationDeg(o.RightAscension / Deg, o.Declination / Deg, s.ra, s.dec) * 3600.0, 0.001) << id;
            EXPECT_FLOAT_EQ(o.Magnitude, float(s.blue)) << id;
            EXPECT_EQ(o.Number, s.number) << id;
        }
        EXPECT_GT(inside, 10);

        // The cone reader: the written stars within a radius, with both magnitudes and the
        // field; scat's within it among them, alike.
        std::map<std::string, vur::catalog::UsnoAStar> cone;
        double raMin, raMax, decMin, decMax;
        const double radius = 0.4 * f.field;
        vur::detail::fieldBounds(f.ra * Deg, f.dec * Deg, radius * Deg, raMin, raMax, decMin, decMax);
        std::string why;
        ASSERT_EQ(vur::ReadUsnoAStars({dir.path().toStdString()}, decMin, decMax, raMin, raMax,
                                      [&](const vur::catalog::UsnoAStar &s) {
                                          if (separationDeg(s.ra, s.dec, f.ra, f.dec) <= radius)
                                              cone[idOf(s.zone, s.number)] = s;
                                      },
                                      why),
                  0)
            << why;
        std::set<std::string> expected, got;
        for (const auto &[id, s] : written)
            if (separationDeg(s.ra, s.dec, f.ra, f.dec) <= radius)
                expected.insert(id);
        for (const auto &[id, s] : cone)
            got.insert(id);
        EXPECT_EQ(got, expected);
        for (const ScatStar &r : ref) {
            const auto it = cone.find(idOf(r.zone, r.number));
            if (separationDeg(r.ra, r.dec, f.ra, f.dec) > 0.99 * radius)
                continue;
            ASSERT_NE(it, cone.end()) << idOf(r.zone, r.number);
            const vur::catalog::UsnoAStar &s = it->second;
            EXPECT_LE(separationDeg(s.ra, s.dec, r.ra, r.dec) * 3600.0, 0.001);
            EXPECT_FLOAT_EQ(s.blue, float(r.blue));
            EXPECT_FLOAT_EQ(s.red, float(r.red));
            EXPECT_EQ(s.field, r.plate);
        }
    }
}

// scat looks for the zones of USNO-A2.0 in one folder per disc ("ua001".."ua011" under
// UA2_ROOT): each zone written in the folder of the disc UsnoADisc names is found there by
// scat, and by this reader in the same sub-folders.
TEST(UsnoAReader, EachZoneIsOnTheDiscWcstoolsLooksOn)
{
    if (!haveScat())
        GTEST_SKIP() << "scat (wcstools) is not installed: scripts/setup.sh installs it";
    QTemporaryDir root(shortTemplate());
    std::vector<UaStar> all;
    for (int i = 0; i < 24; ++i) {
        const int zone = i * 75;
        const int disc = vur::catalog::UsnoADisc(zone);
        ASSERT_GE(disc, 1);
        ASSERT_LE(disc, 11);
        const UaStar star{10.0 + i, -90.0 + 7.5 * i + 3.75, 120, 110};
        all.push_back(star);
        writeZones(root.filePath(QStringLiteral("ua%1").arg(disc, 3, 10, QLatin1Char('0'))), {star});
        const std::vector<ScatStar> found = scat("ua2", "UA2_ROOT", root.path(), star.ra, star.dec, 60.0);
        ASSERT_EQ(found.size(), 1u) << "zone " << zone << " on disc " << disc;
        EXPECT_EQ(found[0].zone, zone);
    }
    EXPECT_EQ(vur::catalog::UsnoADisc(80), 0);
    EXPECT_EQ(vur::catalog::UsnoADisc(1800), 0);
    std::set<int> zones;
    std::string why;
    EXPECT_EQ(vur::ReadUsnoAStars({root.path().toStdString()}, -90.0, 90.0, 0.0, 360.0,
                                  [&](const vur::catalog::UsnoAStar &s) { zones.insert(s.zone); }, why),
              0)
        << why;
    EXPECT_EQ(zones.size(), 24u);
}

TEST(UsnoAChart, MagnitudeRulesAndLimit)
{
    QTemporaryDir dir;
    // Blue, red: 999 (99.9) and beyond 30 are no magnitude.
    writeZones(dir.path(), {{100.000, 10.0, 152, 138},
                            {100.001, 10.0, 999, 131},
                            {100.002, 10.0, 147, 999},
                            {100.003, 10.0, 999, 999},
                            {100.004, 10.0, 181, 176},
                            {100.005, 10.0, 0, 5, 1, true}});
    const struct {
        const char *name;
        int redBand, withoutMagnitude;
        float limit;
        std::map<std::string, float> expected;  // designation -> magnitude (-1000 none)
    } rows[] = {
        {"blue, stars without a magnitude drawn", 0, 1, 16.0f,
         {{"0975-00000001", 15.2f}, {"0975-00000002", 13.1f}, {"0975-00000003", 14.7f},
          {"0975-00000004", -1000.0f}, {"0975-00000006", 0.0f}}},
        {"red", 1, 1, 16.0f,
         {{"0975-00000001", 13.8f}, {"0975-00000002", 13.1f}, {"0975-00000003", 14.7f},
          {"0975-00000004", -1000.0f}, {"0975-00000006", 0.5f}}},
        {"without the stars without a magnitude", 0, 0, 16.0f,
         {{"0975-00000001", 15.2f}, {"0975-00000002", 13.1f}, {"0975-00000003", 14.7f}, {"0975-00000006", 0.0f}}},
        {"a limit between", 0, 0, 14.8f, {{"0975-00000002", 13.1f}, {"0975-00000003", 14.7f}, {"0975-00000006", 0.0f}}},
        {"every magnitude", 1, 0, 30.0f,
         {{"0975-00000001", 13.8f}, {"0975-00000002", 13.1f}, {"0975-00000003", 14.7f},
          {"0975-00000005", 17.6f}, {"0975-00000006", 0.5f}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Chart chart(100.0025, 10.0, 0.2);
        chart.request.Usnoa_path = dir.path().toStdString();
        chart.request.Staradv_usnomagrb = std::int16_t(row.redBand);
        chart.request.Staradv_usnoinms = std::int16_t(row.withoutMagnitude);
        ASSERT_EQ(chart.run(row.limit), 0);
        std::map<std::string, float> got;
        for (const auto &[id, o] : chart.stars()) {
            got[id] = o->Magnitude;
            EXPECT_EQ(o->Catalogue, vur::CatalogueCode::UsnoA);
            EXPECT_EQ(o->Kind, vur::ObjectKind::Star);
            // A star without a magnitude is drawn at the size of magnitude 20.
            EXPECT_EQ(o->Attribute1, vur::detail::starSizeClass(o->Magnitude < -999.0f ? 20.0f : o->Magnitude));
        }
        EXPECT_EQ(got, row.expected);
    }
    Chart chart(100.0025, 10.0, 0.2);
    chart.request.Usnoa_path = dir.path().toStdString();
    ASSERT_EQ(chart.run(), 0);
    EXPECT_EQ(chart.stars().at("0975-00000006")->Flags, 1) << "a star of the reference catalogue";
}

// A 1-degree field in a zone of 96,000 stars spread evenly in right ascension reads only the
// records of its right-ascension interval (found in its quarter hours by bisection), never
// the zone.
TEST(UsnoAReader, ReadsOnlyTheRecordsOfTheFieldsInterval)
{
    QTemporaryDir dir;
    std::vector<UaStar> stars;
    for (int i = 0; i < 96000; ++i)
        stars.push_back({i * 0.00375 + 0.001, 38.0 + (i % 70) * 0.1, 150, 140});
    writeZones(dir.path(), stars);
    CountingLayer layer;
    vur::SetUsnoAFileLayer(&layer);
    Chart chart(100.0, 41.5, 1.0);
    chart.request.Usnoa_path = dir.path().toStdString();
    ASSERT_EQ(chart.run(), 0);
    vur::SetUsnoAFileLayer(nullptr);
    // The chart's right-ascension interval: 1 degree at +41.5 (its corners at 0.71 degree, 0.94
    // degree of right ascension); zone 1275 holds +37.5 to +45.
    std::size_t records = 0;
    for (const UaStar &s : stars)
        records += std::fabs(s.ra - 100.0) <= 1.0;
    const std::size_t bytes = layer.bytes["zone1275.cat"];
    EXPECT_GT(chart.count, 40);
    EXPECT_LT(bytes, records * 12) << "less than the 2-degree interval";
    EXPECT_LT(bytes, std::size_t(96000 * 12 / 200)) << "a zone of 1.1 MB";
    EXPECT_LE(layer.bytes["zone1275.acc"], std::size_t(96 * 30));
}

// Folders: Usnoa_path, then Usnoa_path_alt; the zone files in a folder or its sub-folders
// (one per disc copied), in lower or upper case, accelerators or not.
TEST(UsnoAChart, ZonesInEitherFolderTheirSubfoldersAndEitherCase)
{
    QTemporaryDir first, second;
    writeZones(QDir(first.path()).filePath(QStringLiteral("usnoa05")), {{150.0, 12.0, 120, 110}}, true, true);
    writeZones(second.path(), {{150.0, 17.0, 121, 111}}, false);
    const struct {
        const char *name;
        std::string path, alt;
        std::vector<std::string> ids;
        std::int16_t error;
    } rows[] = {
        {"both", first.path().toStdString(), second.path().toStdString(), {"0975-00000001", "1050-00000001"}, 0},
        {"the second alone", "", second.path().toStdString(), {"1050-00000001"}, 331},
        {"the first alone", first.path().toStdString(), "", {"0975-00000001"}, 331},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Chart chart(150.0, 14.5, 6.0);
        chart.request.Usnoa_path = row.path;
        chart.request.Usnoa_path_alt = row.alt;
        EXPECT_EQ(chart.run(), row.error) << chart.detail;
        std::vector<std::string> ids;
        for (const auto &[id, o] : chart.stars())
            ids.push_back(id);
        EXPECT_EQ(ids, row.ids);
        vur::ChartRequest r;
        r.Usnoa_path = row.path;
        r.Usnoa_path_alt = row.alt;
        EXPECT_TRUE(vur::UsnoAReadable(r));
    }
}

// What the chart says when its catalogue cannot be read: no zone anywhere (329 with the
// folder), a zone of the field on no folder (331, the prompt naming that zone's disc, the
// other zones drawn), damaged zone files and accelerators (329 naming the file; the stars
// of an intact zone file still drawn through bisection).
TEST(UsnoAChart, MissingDamagedAndTruncatedFilesGiveTheirMessages)
{
    const std::vector<UaStar> stars = {{200.0, -7.6, 150, 140}, {200.1, -7.4, 151, 141}, {200.2, -7.55, 152, 142}};
    // Zones 0750 (-15 .. -7.5) and 0825 (-7.5 .. 0): the field on -7.5.
    const struct {
        const char *name;
        std::function<void(const QString &)> damage;
        std::int16_t error;
        std::string detail;  // "FOLDER/" stands for the folder
        std::set<std::string> ids;
    } rows[] = {
        {"intact", [](const QString &) {}, 0, "", {"0750-00000001", "0750-00000002", "0825-00000001"}},
        {"zone 0825 on no folder: disc 10",
         [](const QString &f) { QFile::remove(f + "/zone0825.cat"); }, 331,
         "Insérez le CD-ROM USNO-SA1.0\nou bien le CD-ROM USNO-A2.0 N° 10", {"0750-00000001", "0750-00000002"}},
        {"zone 0750 on no folder: disc 7",
         [](const QString &f) { QFile::remove(f + "/zone0750.cat"); }, 331,
         "Insérez le CD-ROM USNO-SA1.0\nou bien le CD-ROM USNO-A2.0 N° 7", {"0825-00000001"}},
        // Something that is not a file in the zone file's place: the disc is there, the file
        // cannot be read; the message names it (no disc to insert).
        {"a folder in the zone file's place",
         [](const QString &f) {
             QFile::remove(f + "/zone0825.cat");
             QDir().mkpath(f + "/zone0825.cat");
         },
         329, "FOLDER/zone0825.cat", {"0750-00000001", "0750-00000002"}},
        {"a FIFO in the zone file's place",
         [](const QString &f) {
             QFile::remove(f + "/zone0825.cat");
             ::mkfifo(QFile::encodeName(f + "/zone0825.cat").constData(), 0600);
         },
         329, "FOLDER/zone0825.cat", {"0750-00000001", "0750-00000002"}},
        {"a zone file cut inside a record",
         [](const QString &f) { QFile(f + "/zone0825.cat").resize(17); }, 329, "FOLDER/zone0825.cat",
         {"0750-00000001", "0750-00000002"}},
        {"an accelerator cut short",
         [](const QString &f) {
             QFile a(f + "/zone0750.acc");
             a.resize(50 * 30);
         },
         329, "FOLDER/zone0750.acc", {"0750-00000001", "0750-00000002", "0825-00000001"}},
        {"an accelerator counting more records than its zone",
         [](const QString &f) {
             QByteArray acc = qor::test::readFile(f + "/zone0750.acc");
             acc.replace("13.25           1           2", "13.25           1           5");
             qor::test::writeFile(f + "/zone0750.acc", acc);
         },
         329, "FOLDER/zone0750.acc", {"0750-00000001", "0750-00000002", "0825-00000001"}},
        {"an accelerator that is not text",
         [](const QString &f) { qor::test::writeFile(f + "/zone0750.acc", QByteArray(3000, '\xff')); }, 329,
         "FOLDER/zone0750.acc", {"0750-00000001", "0750-00000002", "0825-00000001"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        writeZones(dir.path(), stars);
        row.damage(dir.path());
        Chart chart(200.1, -7.5, 1.0);
        chart.request.Usnoa_path = dir.path().toStdString();
        EXPECT_EQ(chart.run(), row.error);
        std::string detail = row.detail;
        if (detail.rfind("FOLDER/", 0) == 0)
            detail = dir.path().toStdString() + detail.substr(6);
        EXPECT_EQ(chart.detail, detail);
        std::set<std::string> ids;
        for (const auto &[id, o] : chart.stars())
            ids.insert(id);
        EXPECT_EQ(ids, row.ids);
    }
    // No zone file in the folders: 329 with the folder; none named: 329 without one.
    QTemporaryDir empty;
    qor::test::writeFile(empty.filePath(QStringLiteral("readme.v20")), "USNO-A2.0");
    Chart chart(200.1, -7.5, 1.0);
    chart.request.Usnoa_path_alt = empty.path().toStdString();
    EXPECT_EQ(chart.run(), 329);
    EXPECT_EQ(chart.detail, empty.path().toStdString());
    vur::ChartRequest r;
    r.Usnoa_path_alt = empty.path().toStdString();
    EXPECT_FALSE(vur::UsnoAReadable(r));
    chart.request.Usnoa_path_alt.clear();
    EXPECT_EQ(chart.run(), 329);
    EXPECT_EQ(chart.detail, "");
    EXPECT_EQ(chart.count, 0);
}

// The chart computation with USNO-A as its star catalogue: catalogue 3, designated
// "zone-number", and the prompt of the request when a disc is missing.
TEST(UsnoAChart, TheChartComputationWritesCatalogueThree)
{
    const std::string data = published_fixture::dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    writeZones(dir.path(), {{83.82, -5.44, 123, 118}, {83.83, -5.45, 140, 130}});
    vur::ChartRequest r = published_fixture::smallField(data, 83.82, -5.44, 0.5);
    r.UsnoaDisplayed = 1;
    r.Usnoa_path = dir.path().toStdString();
    r.PromptUsnoa = "disque %d";
    published_fixture::ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber << " " << r.ErrorDetailText;
    const auto usno = c.of(r, vur::CatalogueCode::UsnoA);
    ASSERT_EQ(usno.size(), 2u);
    EXPECT_FLOAT_EQ(usno.at("0825-00000001")->Magnitude, 12.3f);
    EXPECT_EQ(usno.at("0825-00000002")->Number, 2);
    // The field moved to a zone the folder lacks.
    r = published_fixture::smallField(data, 83.82, 20.0, 0.5);
    r.UsnoaDisplayed = 1;
    r.Usnoa_path = dir.path().toStdString();
    r.PromptUsnoa = "disque %d";
    EXPECT_LT(c.run(r), 0);
    EXPECT_EQ(r.ErrorNumber, 331);
    EXPECT_EQ(r.ErrorDetailText, "disque 8");  // zone 1050 (+15 to +22.5)
}
