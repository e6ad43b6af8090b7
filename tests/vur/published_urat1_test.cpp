// The URAT1 reader on small zone files in the published layout: decoding, fields at 0h,
// the pole and zone edges, damaged files, the look-up and the stars on a chart.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "publishedfixture.h"
#include "vur/publishedstars.h"
#include "vur/urat1.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;

// Filled by position in the tests, so the order of the members matters. A star that leaves out the
// later ones gets the defaults given here.
struct Star {
    double ra, dec;       // degrees
    int mmag = 12000;     // URAT magnitude, mmag
    int pmr = 0, pmd = 0; // 0.1 mas/yr
    int ref = 1;
};

// Builds one binary record with angles in milliarcseconds and the declination counted from the
// south pole: 12.345678 becomes 102.345678 degrees and is stored as 368444441. DecodesEveryField
// repeats the constants as expected values, so the two have to change together.
std::string record(const Star &s)
{
    unsigned char r[Urat1RecordSize] = {};
    put32(r, std::llround(s.ra * 3.6e6));
    put32(r + 4, std::llround((s.dec + 90.0) * 3.6e6));
    put16(r + 8, 21);      // sigs
    put16(r + 10, 17);     // sigm
    r[12] = 9;             // nst
    r[13] = 8;             // nsu
    // Thousandths of a year counted from 2000: 13456 is 2000 + 13.456.
    put16(r + 14, 13456);  // 2013.456
    put16(r + 16, s.mmag);
    put16(r + 18, 45);     // 0.045
    r[20] = 7;
    r[21] = std::uint8_t(s.ref);
    put16(r + 22, 301);
    put16(r + 24, 299);
    r[26] = 4;
    r[27] = 3;
    put16(r + 28, s.pmr);
    put16(r + 30, s.pmd);
    put16(r + 32, 55);     // 5.5
    r[34] = 1;
    r[35] = 11;
    put32(r + 36, 1234567890);
    put16(r + 40, 10100);
    put16(r + 42, 10200);
    put16(r + 44, 10300);
    put16(r + 46, 30);     // 0.030 (mmag)
    put16(r + 48, 9000);   // 9.000
    put16(r + 50, 50);
    r[52] = 1; r[53] = 2; r[54] = 3;
    r[55] = 4; r[56] = 5; r[57] = 6;
    // Five magnitudes fill bytes 58 to 67 and their five errors bytes 68 to 77, right up to the
    // counts at 78. Each value differs by its index, so a shifted read shows: magnitude 4 is 12400
    // and error 1 is 11. Magnitude 1, 12100, is also what the chart test expects for a star
    // without a URAT magnitude.
    for (int i = 0; i < 5; ++i) {
        put16(r + 58 + 2 * i, 12000 + 100 * i);
        put16(r + 68 + 2 * i, 10 + i);
    }
    r[78] = 6;
    r[79] = 12;
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

// Zones are 0.2 degrees high and start with 1 at the south pole: -5.45 gives 84.55 / 0.2 = 422.75,
// hence zone 423. The minimum keeps +90 in zone 900.
int zoneOf(double dec) { return std::min(900, int(std::floor((dec + 90.0) / 0.2)) + 1); }

// Sorts by RA before splitting into zones, so each file is in RA order and a star's number is its
// 1-based place in its zone's file. Zones without stars get no file, which the tests use for empty
// sky.
std::string writeCatalogue(const QTemporaryDir &dir, std::vector<Star> stars)
{
    std::sort(stars.begin(), stars.end(), [](const Star &a, const Star &b) { return a.ra < b.ra; });
    std::map<int, std::string> zones;
    for (const Star &s : stars)
        zones[zoneOf(s.dec)] += record(s);
    for (const auto &z : zones) {
        char name[8];
        std::snprintf(name, sizeof name, "z%03d", z.first);
        writeBytes(dir.filePath(QString::fromLatin1(name)).toStdString(), z.second);
    }
    return dir.path().toStdString();
}

// Names the stars from the zone and number that readRaw passes along and ignores the record bytes,
// so field selection is tested apart from decoding. The list is sorted because a field through 0h
// need not be reported in number order.
std::vector<std::string> idsOf(ZonedCatalogue &c, double decMin, double decMax, double raMin, double raMax,
                               std::int16_t *error = nullptr)
{
    std::vector<std::string> out;
    const std::int16_t e = c.readRaw(decMin, decMax, raMin, raMax, [&](const unsigned char *, int z, int n) {
        char id[16];
        std::snprintf(id, sizeof id, "%03d-%06d", z, n);
        out.push_back(id);
    });
    if (error)
        *error = e;
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Urat1Reader, DecodesEveryField)
{
    const std::string r = record({123.456789, 12.345678, 15432, -1234, 567, 9});
    Urat1Star s;
    decodeUrat1(reinterpret_cast<const unsigned char *>(r.data()), s);
    EXPECT_NEAR(s.ra, 123.456789, 1e-6);
    EXPECT_NEAR(s.dec, 12.345678, 1e-6);
    EXPECT_EQ(s.scatterError, 21);
    EXPECT_EQ(s.modelError, 17);
    EXPECT_EQ(s.setsTotal, 9);
    EXPECT_EQ(s.setsUsed, 8);
    // Compared with a tolerance of one stored unit, because a float near 2013 has steps of about
    // 0.00012.
    EXPECT_NEAR(s.epoch, 2013.456f, 1e-3);
    EXPECT_FLOAT_EQ(s.magnitude, 15.432f);
    EXPECT_FLOAT_EQ(s.magnitudeError, 0.045f);
    EXPECT_EQ(s.magnitudeSets, 7);
    EXPECT_EQ(s.referenceFlag, 9);
    EXPECT_EQ(s.imagesTotal, 301);
    EXPECT_EQ(s.imagesUsed, 299);
    EXPECT_EQ(s.firstOrderTotal, 4);
    EXPECT_EQ(s.firstOrderUsed, 3);
    // Proper motions are stored in tenths of a milliarcsecond per year and decoded to whole units,
    // so -1234 becomes -123.4. The negative value also checks the sign of the 16-bit word.
    EXPECT_FLOAT_EQ(s.pmRa, -123.4f);
    EXPECT_FLOAT_EQ(s.pmDec, 56.7f);
    EXPECT_FLOAT_EQ(s.pmError, 5.5f);
    EXPECT_EQ(s.twoMassMatch, 1);
    EXPECT_EQ(s.apassMatch, 11);
    EXPECT_EQ(s.twoMassId, 1234567890);
    EXPECT_FLOAT_EQ(s.k, 10.3f);
    EXPECT_FLOAT_EQ(s.twoMassErrors[0], 0.03f);
    EXPECT_FLOAT_EQ(s.twoMassErrors[1], 9.0f);
    EXPECT_EQ(s.ccFlags[2], 3);
    EXPECT_EQ(s.phFlags[0], 4);
    EXPECT_FLOAT_EQ(s.apass[4], 12.4f);
    EXPECT_FLOAT_EQ(s.apassErrors[1], 0.011f);
    EXPECT_EQ(s.apassNights, 6);
    EXPECT_EQ(s.apassObservations, 12);
}

TEST(Urat1Reader, FieldsAtZeroHoursPoleAndZoneEdges)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {359.95, 0.05}, {0.02, 0.05}, {180.0, 0.05},  // zone 451 either side of 0h
        {10.0, -0.05},                                // zone 450
        {10.0, 0.2},                                  // first star of zone 452
        {45.0, 89.95}, {250.0, 89.99},                // zone 900
    });
    CountingLayer files;
    // The reader is shared between catalogues; the layout tells it how the files are built, and
    // the error set decides which codes it returns.
    ZonedCatalogue cat(files, Urat1Layout, Urat1Errors);
    ASSERT_TRUE(cat.open(folder));
    // A raMin greater than raMax stands for a field through 0h. The last row has no zone files at
    // all and must give an empty list with error 0.
    const struct {
        const char *name;
        double decMin, decMax, raMin, raMax;
        std::vector<std::string> ids;
    } rows[] = {
        {"through 0h", -0.1, 0.1, 359.9, 0.1, {"451-000001", "451-000003"}},
        {"across zones", -0.1, 0.1, 9.0, 11.0, {"450-000001"}},
        {"zone edge", 0.19, 0.21, 9.0, 11.0, {"452-000001"}},
        {"north pole", 89.9, 90.0, 0.0, 360.0, {"900-000001", "900-000002"}},
        {"south of the survey: no zone file", -60.0, -59.0, 0.0, 360.0, {}},
    };
    for (const auto &r : rows) {
        // Set to something other than 0, so that the check for success needs a result stored by
        // the query.
        std::int16_t e = -1;
        EXPECT_EQ(idsOf(cat, r.decMin, r.decMax, r.raMin, r.raMax, &e), r.ids) << r.name;
        EXPECT_EQ(e, 0) << r.name;
    }
}

TEST(Urat1Reader, ReadsOnlyTheZonesTheFieldTouches)
{
    QTemporaryDir dir;
    std::vector<Star> stars;
    for (int z = 440; z <= 460; ++z)
        for (int i = 0; i < 2000; ++i)
            stars.push_back({i * 0.18, -90.0 + (z - 1) * 0.2 + 0.1});
    const std::string folder = writeCatalogue(dir, stars);
    CountingLayer files;
    ZonedCatalogue cat(files, Urat1Layout, Urat1Errors);
    ASSERT_TRUE(cat.open(folder));
    // Has to follow open, so that only the bytes read for the field are counted.
    files.clear();
    // The limits at -0.3 and 0.3 lie on the star rows of zones 449 and 452 and count as inside.
    // Four zones with 6 stars each, from RA 100.08 to 100.98, make 24.
    EXPECT_EQ(idsOf(cat, -0.3, 0.3, 100.0, 101.0).size(), 24u);
    std::set<std::string> touched;
    std::size_t total = 0;
    for (const auto &b : files.bytes) {
        touched.insert(b.first);
        total += b.second;
    }
    EXPECT_EQ(touched, (std::set<std::string>{"z449", "z450", "z451", "z452"}));
    EXPECT_LT(total, 4u * 2000u * Urat1RecordSize / 10u);
}

TEST(Urat1Reader, DamagedAndTruncatedFilesGiveTheCatalogueError)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {{10.0, 0.05}, {11.0, 0.05}});
    {
        QFile f(dir.filePath(QStringLiteral("z451")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Three extra bytes leave a length that is no whole number of records. The whole file is
        // then refused: the query gives no stars, and even the intact first record cannot be
        // looked up.
        f.write("xyz", 3);
    }
    SystemFileLayer files;
    ZonedCatalogue cat(files, Urat1Layout, Urat1Errors);
    ASSERT_TRUE(cat.open(folder));
    std::int16_t e = 0;
    EXPECT_TRUE(idsOf(cat, 0.0, 0.1, 0.0, 360.0, &e).empty());
    // The same code is expected for a damaged zone file as for a folder that does not exist, as
    // the chart test shows.
    EXPECT_EQ(e, Urat1Error::CannotAccess);
    unsigned char rec[Urat1RecordSize];
    EXPECT_EQ(cat.lookUpRaw(451, 1, rec), Urat1Error::CannotAccess);
    EXPECT_EQ(cat.lookUpRaw(452, 1, rec), Urat1Error::NotFound);
}

TEST(Urat1Reader, LookUpAndInformationRecord)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {{10.0, 0.05, 11000}, {11.0, 0.05, 12500}});
    Urat1Star s;
    std::int32_t error = 0;
    ASSERT_EQ(vur::LookUpUrat1("451-000002", folder, s, error), 0);
    EXPECT_FLOAT_EQ(s.magnitude, 12.5f);
    EXPECT_EQ(s.zone, 451);
    EXPECT_EQ(s.number, 2);
    // A number past the two records, text that is not a designation, an empty text and a zone
    // above 900 all end in -1 with NotFound, so a caller cannot tell them apart by the code.
    const struct {
        const char *id;
        std::int32_t error;
    } misses[] = {{"451-000003", Urat1Error::NotFound}, {"4x1-000001", Urat1Error::NotFound},
                  {"", Urat1Error::NotFound}, {"901-000001", Urat1Error::NotFound}};
    for (const auto &m : misses) {
        EXPECT_EQ(vur::LookUpUrat1(m.id, folder, s, error), -1) << m.id;
        EXPECT_EQ(error, m.error) << m.id;
    }
}

TEST(Urat1Chart, StarsOfTheFolderOnASmallField)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {83.80, -5.45, 11000}, {83.82, -5.43, 30000},  // the second without URAT magnitude: APASS V
        {83.84, -5.44, 17000},                     // fainter than the limit
        {90.0, -5.40},                             // outside the field
    });
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.Urat1Displayed = 1;
    r.Urat1_path = folder;
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto seen = c.of(r, vur::CatalogueCode::Urat1);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen.count("423-000001") && seen.count("423-000002"));
    // The first star shows its own magnitude. The second, stored as 30000, takes 12.1 from the
    // second APASS word instead and so passes the magnitude limit.
    EXPECT_NEAR(seen.at("423-000001")->Magnitude, 11.0f, 1e-4);
    EXPECT_NEAR(seen.at("423-000002")->Magnitude, 12.1f, 1e-4);
    // The information call reads the folder of the last request.
    Urat1Star s;
    std::int32_t error = -1;
    // Depends on the successful run above, which set the folder, so it must stay ahead of the run
    // with the path that does not exist.
    ASSERT_EQ(vur::InfoUrat1(423, 1, 0.0f, 0.0f, s, error), 0) << error;
    EXPECT_FLOAT_EQ(s.magnitude, 11.0f);
    // The zone file holds only a few records, so number 9 lies past its end.
    EXPECT_EQ(vur::InfoUrat1(423, 9, 0.0f, 0.0f, s, error), -1);
    EXPECT_EQ(error, Urat1Error::NotFound);
    r.Urat1_path = dir.path().toStdString() + "/none";
    EXPECT_EQ(c.run(r), -1);
    EXPECT_EQ(r.ErrorNumber, Urat1Error::CannotAccess);
}

} // namespace
