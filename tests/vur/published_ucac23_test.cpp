// The UCAC3 and UCAC2 records for the information window: decoding of every field, the
// look-ups by zone and running number (UCAC3) and by catalogue number over the zone
// files (UCAC2), damaged and missing files, and the designations the chart writes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "publishedrecords.h"
#include "vur/publishedstars.h"
#include "vur/ucac23.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;


// Only the place is passed in; the other expected values are the ones ucac3Record fills in by
// default, so a change to that helper must be matched here.
TEST(Ucac3Reader, DecodesEveryField)
{
    const std::string rec = ucac3Record(123.456789, -12.345678);
    Ucac3Star s;
    decodeUcac3(reinterpret_cast<const unsigned char *>(rec.data()), s);
    EXPECT_NEAR(s.ra, 123.456789, 1e-6);
    EXPECT_NEAR(s.dec, -12.345678, 1e-6);
    EXPECT_FLOAT_EQ(s.modelMagnitude, 12.345f);
    EXPECT_FLOAT_EQ(s.apertureMagnitude, 12.4f);
    EXPECT_FLOAT_EQ(s.magnitudeError, 0.035f);
    // A negative type checks that the field is read as signed.
    EXPECT_EQ(s.objectType, -1);
    EXPECT_EQ(s.doubleStarFlag, 5);
    EXPECT_EQ(s.raError, 21);
    EXPECT_EQ(s.cataloguesMatched, 6);
    EXPECT_NEAR(s.epochRa, 2000.12f, 1e-3);
    EXPECT_NEAR(s.epochDec, 1999.5f, 1e-3);
    EXPECT_FLOAT_EQ(s.pmRa, -123.4f);
    EXPECT_FLOAT_EQ(s.pmDecError, 3.0f);
    EXPECT_EQ(s.twoMassId, 987654321);
    EXPECT_FLOAT_EQ(s.j, 10.1f);
    // With j at 10.1 and h at -1000.0, the record covers both a measured magnitude and one that is
    // absent.
    EXPECT_FLOAT_EQ(s.h, -1000.0f);
    EXPECT_EQ(s.ccFlags[2], 3);
    EXPECT_EQ(s.phFlags[0], 4);
    EXPECT_FLOAT_EQ(s.twoMassErrors[2], 0.05f);
    EXPECT_FLOAT_EQ(s.superCosmos[1], 13.2f);
    EXPECT_EQ(s.superCosmosClass, 7);
    EXPECT_EQ(s.superCosmosQuality[2], 3);
    // The comparison as a C string also requires the ten flag digits to be followed by a
    // terminating zero.
    EXPECT_STREQ(s.mmfFlags, "0123012301");
    EXPECT_EQ(s.yaleType, 2);
    EXPECT_EQ(s.yaleCatalogue, 6);
    EXPECT_EQ(s.mposNumber, 777);
}

// As with UCAC3, the values not passed here come from the defaults of ucac2Record. The second
// record changes the catalogue code alone to reach the signed case.
TEST(Ucac2Reader, DecodesEveryField)
{
    const std::string rec = ucac2Record(10.5, -20.25);
    Ucac2Star s;
    decodeUcac2(reinterpret_cast<const unsigned char *>(rec.data()), s);
    EXPECT_NEAR(s.ra, 10.5, 1e-6);
    EXPECT_NEAR(s.dec, -20.25, 1e-6);
    EXPECT_FLOAT_EQ(s.magnitude, 12.34f);
    EXPECT_EQ(s.raError, 15);
    EXPECT_EQ(s.observationError, 20);
    EXPECT_EQ(s.catalogues, 3);
    EXPECT_NEAR(s.epochRa, 1999.5f, 1e-3);
    EXPECT_FLOAT_EQ(s.pmRa, -2.5f);
    EXPECT_FLOAT_EQ(s.pmRaError, 2.5f);
    EXPECT_FLOAT_EQ(s.pmDecQuality, 0.5f);
    EXPECT_EQ(s.twoMassId, 123456789);
    EXPECT_FLOAT_EQ(s.k, 10.3f);
    EXPECT_EQ(s.phQuality, 5);
    EXPECT_EQ(s.ccFlag, 6);
    // A supplement star's negative catalogue code survives the byte.
    const std::string sup = ucac2Record(10.5, -20.25, 500, -1);
    decodeUcac2(reinterpret_cast<const unsigned char *>(sup.data()), s);
    // Read as an unsigned byte, the stored -1 would come back as 255.
    EXPECT_EQ(s.catalogues, -1);
}

// A catalogue number is the count of records in the earlier zones plus the running number within
// the zone. Zone 1 has two records and zone 3 has three, so number 5 is 5 - 2 = 3, the third star
// of zone 3.
TEST(Ucac2Reader, CatalogueNumbersRunOverTheZoneFiles)
{
    QTemporaryDir dir;
    writeZone(dir, 1, ucac2Record(1.0, -89.9) + ucac2Record(2.0, -89.8));
    writeZone(dir, 3, ucac2Record(1.0, -88.9) + ucac2Record(2.0, -88.8) + ucac2Record(3.0, -88.7));
    CountingLayer files;
    ZonedCatalogue cat(files, Ucac2Layout);
    ASSERT_TRUE(cat.open(dir.path().toStdString()));
    EXPECT_EQ(cat.recordsBefore(1), 0);
    EXPECT_EQ(cat.recordsBefore(3), 2);  // zone 2 missing counts none
    // Numbers 2 and 3 sit on either side of the step from zone 1 to zone 3, where an error of one
    // would show. Zero, negative numbers and 6, one past the five records, must not be found.
    const struct {
        const char *name;
        std::int64_t number;
        bool found;
        int zone, running;
    } rows[] = {{"first", 1, true, 1, 1},        {"last of zone 1", 2, true, 1, 2},
                {"first of zone 3", 3, true, 3, 1}, {"last", 5, true, 3, 3},
                {"past the end", 6, false, 0, 0}, {"zero", 0, false, 0, 0},
                {"negative", -4, false, 0, 0}};
    for (const auto &row : rows) {
        int zone = 0, running = 0;
        EXPECT_EQ(cat.locateNumber(row.number, zone, running), row.found) << row.name;
        if (row.found) {
            EXPECT_EQ(zone, row.zone) << row.name;
            EXPECT_EQ(running, row.running) << row.name;
        }
    }
    // A zone file that is not whole records makes the numbering unusable.
    writeZone(dir, 7, "abc");
    // A new catalogue object is opened after the bad file is written, so no count taken earlier
    // can hide it.
    ZonedCatalogue damaged(files, Ucac2Layout);
    ASSERT_TRUE(damaged.open(dir.path().toStdString()));
    int zone = 0, running = 0;
    // The bad zone 7 lies after both zone 3 and star 1, yet both questions fail: one unusable size
    // spoils the numbering as a whole, not just the part behind it.
    EXPECT_EQ(damaged.recordsBefore(3), -1);
    EXPECT_FALSE(damaged.locateNumber(1, zone, running));
}

// Draws both catalogues in one field, then feeds the numbers in the designations back to the
// look-ups. The chart run must come first, since the look-ups are given no folder.
TEST(Ucac23Chart, DesignationsLeadBackToTheRecords)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir u2, u3;
    // UCAC2 zone 1 (south cap) holds two stars, so the field's stars are numbered from 3.
    writeZone(u2, 1, ucac2Record(1.0, -89.9) + ucac2Record(2.0, -89.8));
    // Zones are half a degree high from the south pole: -5.45 is 84.55 degrees up, 84.55 / 0.5 =
    // 169.1, which falls in zone 170.
    writeZone(u2, 170, ucac2Record(83.80, -5.45, 1100) + ucac2Record(83.84, -5.44, 1150));
    writeZone(u3, 170, ucac3Record(83.80, -5.45, 11000, 41) + ucac3Record(83.83, -5.43, 11500, 42));
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.Ucac2Displayed = 1;
    r.Ucac2_path = u2.path().toStdString();
    r.Ucac3Displayed = 1;
    r.Ucac3_path = u3.path().toStdString();
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto two = c.of(r, vur::CatalogueCode::Ucac2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two.count("3") && two.count("4"));
    // Without Staradv_ucacpm the catalogue place stands; with it, -2.5 mas/yr over 26 years.
    EXPECT_NEAR(two.at("3")->RightAscension, 83.80 * Deg, 1e-9);
    r.Staradv_ucacpm = 1;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    // The shift is measured along the sky, hence the cosine of the declination, and comes to -65
    // milliarcseconds, with 1 allowed either way.
    EXPECT_NEAR((c.of(r, vur::CatalogueCode::Ucac2).at("3")->RightAscension - 83.80 * Deg) *
                    std::cos(-5.45 * Deg) / Deg * 3.6e6,
                -2.5 * 26.0, 1.0)
        << "mas";
    r.Staradv_ucacpm = 0;
    const auto three = c.of(r, vur::CatalogueCode::Ucac3);
    ASSERT_EQ(three.size(), 2u);
    // A UCAC3 designation is the zone, a hyphen and the running number padded to six digits;
    // unlike UCAC2 it does not depend on other zone files.
    EXPECT_TRUE(three.count("170-000001") && three.count("170-000002"));

    Ucac2Star s2;
    std::int32_t error = -1;
    // Number 4 is the two stars of zone 1 plus the second of zone 170, the one written with 1150,
    // hence magnitude 11.5. Number 5 is past the four records.
    ASSERT_EQ(vur::InfoUcac2(4, 0.0f, 0.0f, s2, error), 0) << error;
    EXPECT_FLOAT_EQ(s2.magnitude, 11.5f);
    EXPECT_EQ(s2.number, 4);
    EXPECT_EQ(vur::InfoUcac2(5, 0.0f, 0.0f, s2, error), -1);
    EXPECT_EQ(error, 5684);
    Ucac3Star s3;
    ASSERT_EQ(vur::InfoUcac3(170, 2, 0.0f, 0.0f, s3, error), 0) << error;
    // The two stars were written with 41 and 42 here, so 42 proves that running number 2 reached
    // the second record.
    EXPECT_EQ(s3.mposNumber, 42);
    EXPECT_EQ(vur::InfoUcac3(170, 3, 0.0f, 0.0f, s3, error), -1);
    EXPECT_EQ(error, 6812);
    // A truncated zone file is a read error, not a crash.
    writeZone(u3, 170, ucac3Record(83.80, -5.45).substr(0, 50));
    // The file was cut after the chart run, so this error also shows that the look-up goes back to
    // the file. It differs from the 6812 given for a running number past the end.
    EXPECT_EQ(vur::InfoUcac3(170, 1, 0.0f, 0.0f, s3, error), -1);
    EXPECT_EQ(error, 6727);
    // Without a catalogue the look-ups say so.
    r.Ucac2_path = u2.path().toStdString() + "/none";
    r.Ucac3_path = u3.path().toStdString() + "/none";
    // The run's own result is not checked; it is made so that the look-ups take over the missing
    // folders.
    c.run(r);
    EXPECT_EQ(vur::InfoUcac2(3, 0.0f, 0.0f, s2, error), -1);
    EXPECT_EQ(error, 5679);
    EXPECT_EQ(vur::InfoUcac3(170, 1, 0.0f, 0.0f, s3, error), -1);
    EXPECT_EQ(error, 6729);
}

// The index "u3index.unf" of a folder: n0 and nn of zone `zone` from its stars' right
// ascensions (bins of 0.25 degree), every other zone empty.
void writeUcac3Index(const QTemporaryDir &dir, int zone, const std::vector<double> &ras, std::int32_t extra = 0)
{
    // Two tables of 1440 bins for 360 zones: 1440 * 0.25 covers 360 degrees and 360 * 0.5 covers
    // 180. n0 holds the number of stars in the zone before a bin, nn the number inside it.
    std::vector<std::int32_t> n0(1440 * 360, 0), nn(1440 * 360, 0);
    // Zones count from 1, so zone 170 starts at element 169 * 1440 = 243,360.
    const int row = (zone - 1) * 1440;
    int before = 0;
    // The bins are walked in order with a running total, so the right ascensions may come
    // unsorted. With stars at 0.1, 0.3, 0.6, 100.0 and 100.1, bin 400 gets n0 = 3 and nn = 2.
    for (int b = 0; b < 1440; ++b) {
        n0[row + b] = before;
        for (double ra : ras)
            if (int(ra / 0.25) == b)
                ++nn[row + b];
        before += nn[row + b];
    }
    // A non-zero extra inflates the last bin only, so the index promises records that the zone
    // file does not have.
    nn[row + 1439] += extra;
    QFile f(dir.filePath(QStringLiteral("u3index.unf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The whole n0 table goes first, then the whole nn table, as 4-byte integers in the machine's
    // own byte order.
    f.write(reinterpret_cast<const char *>(n0.data()), qint64(n0.size() * 4));
    f.write(reinterpret_cast<const char *>(nn.data()), qint64(nn.size() * 4));
}

// Reads the same fields by bisection and then through the index, and expects identical running
// numbers in identical order.
TEST(Ucac3Reader, IndexGivesTheSameStarsReadingOnlyTheFieldsBins)
{
    QTemporaryDir dir;
    const std::vector<double> ras = {0.1, 0.3, 0.6, 100.0, 100.1, 359.9};
    std::string zone;
    for (double ra : ras)
        zone += ucac3Record(ra, -5.2);
    // Each new record goes in just before the last one, so the star at 359.9 stays at the end and
    // right ascension keeps rising, which bisection depends on. The zone ends up with 2,006
    // records.
    for (int i = 0; i < 2000; ++i)  // a dense stretch that no field below touches
        zone.insert(zone.size() - Ucac3RecordSize, ucac3Record(200.0 + i * 0.001, -5.2));
    writeZone(dir, 170, zone);
    const std::string folder = dir.path().toStdString();
    std::vector<double> all = ras;
    for (int i = 0; i < 2000; ++i)
        all.push_back(200.0 + i * 0.001);
    // The second field lies within bin 1, from 0.25 to 0.5, which holds only the star at 0.3. The
    // third runs from bin 399 into bin 400, and the first needs both the last bin and bin 0.
    const struct {
        const char *name;
        double decMin, decMax, raMin, raMax;
    } fields[] = {{"through 0h", -5.3, -5.1, 359.8, 0.2},
                  {"inside one bin", -5.3, -5.1, 0.26, 0.4},
                  {"two bins", -5.3, -5.1, 99.9, 100.2},
                  {"whole zone", -5.5, -5.0, 0.0, 360.0}};
    auto numbers = [](ZonedCatalogue &cat, const auto &f, std::int16_t &e) {
        std::vector<int> n;
        e = cat.readRaw(f.decMin, f.decMax, f.raMin, f.raMax, [&](const unsigned char *, int, int k) { n.push_back(k); });
        return n;
    };
    CountingLayer files;
    std::vector<std::vector<int>> without;
    {
        // Opened while the folder has no index yet, so these results are the bisection baseline
        // for the comparison further down.
        ZonedCatalogue cat(files, Ucac3Layout, {6729, 6734, 6727, 6812});
        ASSERT_TRUE(cat.open(folder));
        EXPECT_FALSE(cat.hasIndex());
        for (const auto &f : fields) {
            std::int16_t e = -1;
            without.push_back(numbers(cat, f, e));
            EXPECT_EQ(e, 0) << f.name;
        }
    }
    writeUcac3Index(dir, 170, all);
    ZonedCatalogue cat(files, Ucac3Layout, {6729, 6734, 6727, 6812});
    ASSERT_TRUE(cat.open(folder));
    EXPECT_TRUE(cat.hasIndex());
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        std::int16_t e = -1;
        files.clear();
        EXPECT_EQ(numbers(cat, fields[i], e), without[i]) << fields[i].name;
        EXPECT_EQ(e, 0) << fields[i].name;
        if (i == 1) {
            // Equality, not an upper bound: a single probe of the zone file beyond the star's own
            // record would fail it.
            EXPECT_EQ(files.bytes["z170"], Ucac3RecordSize) << "the one bin's record, no bisection";
        }
    }
    // An index claiming stars past the end of the zone file: the index's read error.
    writeUcac3Index(dir, 170, all, 5);
    // The last bin starts after 2,005 stars and now claims 1 + 5 = 6, up to record 2,011 of 2,006.
    // Field 0 is used because it runs through 0h and so touches that bin.
    ZonedCatalogue damaged(files, Ucac3Layout, {6729, 6734, 6727, 6812});
    ASSERT_TRUE(damaged.open(folder));
    std::int16_t e = 0;
    numbers(damaged, fields[0], e);
    EXPECT_EQ(e, 6734);
    // An index of the wrong size is not used: the zone file is bisected.
    QFile::resize(dir.filePath(QStringLiteral("u3index.unf")), 1000);
    // The full index is 2 * 518,400 * 4 = 4,147,200 bytes, so 1,000 cannot be one. Opening still
    // succeeds, and the results must match the baseline with no error.
    ZonedCatalogue cut(files, Ucac3Layout, {6729, 6734, 6727, 6812});
    ASSERT_TRUE(cut.open(folder));
    EXPECT_FALSE(cut.hasIndex());
    EXPECT_EQ(numbers(cut, fields[0], e), without[0]);
    EXPECT_EQ(e, 0);
}

} // namespace
