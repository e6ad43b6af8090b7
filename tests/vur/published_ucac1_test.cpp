// The UCAC1 file reader: records decoded, fields through 0h, across a zone edge and at
// the pole, look-ups by number in a whole and a partial copy, damaged and truncated
// files, only the touched zones read, and the chart and the information record.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "publishedfixture.h"
#include "vur/publishedstars.h"
#include "vur/ucac1.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;

// One made-up star, with places in degrees and cmag in hundredths of a magnitude. The sky literals
// leave number at 0, because catalogueOrder hands out the numbers after sorting; a row encoded
// directly, as in DecodesEveryField, must bring its own.
struct Row {
    int number;
    double ra, dec;
    int cmag = 1234;
};

// Lays a row out as one raw record with fixed byte offsets; bytes not written stay zero. Angles
// become whole milliarcseconds, and the declination is counted from the south pole so it is not
// negative: -40.2 degrees is stored as 49.8 * 3.6e6 = 179,280,000.
std::string ucac1Record(const Row &row)
{
    unsigned char r[Ucac1RecordSize] = {};
    put32(r, std::llround(row.ra * 3.6e6));
    put32(r + 4, std::llround((row.dec + 90.0) * 3.6e6));
    put16(r + 8, row.cmag);
    put16(r + 10, 21);
    put16(r + 12, 34);
    r[14] = 5;
    r[15] = 3;
    // The epoch is in thousandths of a year from 1997, so 2250 gives 1997 + 2.25.
    put16(r + 16, 2250);   // 1999.25
    put32(r + 20, -1234);  // -123.4 mas/yr
    put32(r + 24, 56);     // 5.6
    put16(r + 28, 25);     // 2.5
    put16(r + 30, 0);
    put32(r + 32, row.number);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

// Records in catalogue order (zone, then right ascension), numbered from `first`.
std::vector<Row> catalogueOrder(std::vector<Row> rows, int first = 1)
{
    // The zone comes from the same rounded polar distance that ucac1Record stores, so sorting and
    // encoding agree at an edge: -30.0004 gives 215,998,560 and -29.9996 gives 216,001,440, on
    // either side of 216,000,000. The stable sort keeps the input order of stars with equal zone
    // and right ascension.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        const int za = ucac1Zone(std::llround((a.dec + 90.0) * 3.6e6));
        const int zb = ucac1Zone(std::llround((b.dec + 90.0) * 3.6e6));
        return za != zb ? za < zb : a.ra < b.ra;
    });
    // Numbering has to follow the sort: the star at index i gets first + i, and the single-read
    // look-up in a whole copy relies on that.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].number = first + int(i);
    return rows;
}

// Joins the records in the order given, without sorting, so callers pass rows that catalogueOrder
// has already arranged.
std::string fileOf(const std::vector<Row> &rows)
{
    std::string bytes;
    for (const Row &r : rows)
        bytes += ucac1Record(r);
    return bytes;
}

// The test sky: pairs across 0h, across the -30 degree zone edge, around the south pole,
// and 2,000 stars of one far zone that no field below touches.
std::vector<Row> testSky()
{
    // The last star is brighter than the default, 1100 for magnitude 11.0; the chart test looks
    // for it by its right ascension of 83.82.
    std::vector<Row> rows = {{0, 359.995, -40.2}, {0, 0.004, -40.2},   {0, 180.0, -40.2},
                             {0, 10.0, -30.0004}, {0, 10.0, -29.9996}, {0, 10.0, -89.99},
                             {0, 200.0, -89.995}, {0, 83.82, -5.44, 1100}};
    // Right ascensions run from 100.00 to 119.99 in steps of 0.01 degree, which makes 2,008 stars
    // in all.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({0, 100.0 + i * 0.01, 10.2});
    return catalogueOrder(rows);
}

// Reads a field and returns the places found as whole-number keys, so that sets can be compared
// exactly whatever the reading order. Right ascension is kept to 0.001 degree and declination to
// 0.0001, fine enough to tell -30.0004 (-300004) from -29.9996 (-299996).
std::set<std::pair<long, long>> placesOf(Ucac1Catalogue &cat, double decMin, double decMax, double raMin,
                                         double raMax, std::int16_t *error = nullptr)
{
    std::set<std::pair<long, long>> seen;
    const std::int16_t e = cat.readField(decMin, decMax, raMin, raMax, [&](const Ucac1Star &s) {
        seen.insert({std::lround(s.ra * 1000), std::lround(s.dec * 10000)});
    });
    if (error)
        *error = e;
    return seen;
}

// Encodes one row and decodes it again. The places are compared to 1e-6 degree because the record
// holds whole milliarcseconds, about 2.8e-7 degree each.
TEST(Ucac1Reader, DecodesEveryField)
{
    const std::string rec = ucac1Record({7654, 123.456789, -12.345678, 1234});
    Ucac1Star s;
    decodeUcac1(reinterpret_cast<const unsigned char *>(rec.data()), s);
    EXPECT_EQ(s.number, 7654);
    EXPECT_NEAR(s.ra, 123.456789, 1e-6);
    EXPECT_NEAR(s.dec, -12.345678, 1e-6);
    EXPECT_FLOAT_EQ(s.magnitude, 12.34f);
    EXPECT_EQ(s.raError, 21);
    EXPECT_EQ(s.decError, 34);
    EXPECT_EQ(s.observations, 5);
    EXPECT_EQ(s.positions, 3);
    EXPECT_NEAR(s.epoch, 1999.25f, 1e-3);
    EXPECT_FLOAT_EQ(s.pmRa, -123.4f);
    EXPECT_FLOAT_EQ(s.pmDec, 5.6f);
    EXPECT_FLOAT_EQ(s.pmRaError, 2.5f);
    EXPECT_FLOAT_EQ(s.pmDecError, 0.0f);
    // A stored magnitude of 0 must come back as the faint value 20.0; taken literally it would
    // make the star one of the brightest.
    const std::string none = ucac1Record({1, 1.0, 1.0, 0});
    decodeUcac1(reinterpret_cast<const unsigned char *>(none.data()), s);
    EXPECT_FLOAT_EQ(s.magnitude, 20.0f) << "no magnitude";
}

TEST(Ucac1Reader, FieldsAcrossZeroHoursZoneEdgesAndThePole)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("UCAC1.DAT")).toStdString();
    writeBytes(path, fileOf(testSky()));
    CountingLayer files;
    Ucac1Catalogue cat(files);
    ASSERT_TRUE(cat.open(path));
    // A raMin greater than raMax means the field runs through 0h: 359.9 to 0.1 is read as two
    // pieces. With raMax at 360.0 the field stops there, so the star at 0.004 stays out.
    const struct {
        const char *name;
        double decMin, decMax, raMin, raMax;
        std::set<std::pair<long, long>> expected;
    } rows[] = {
        {"through 0h", -40.3, -40.1, 359.9, 0.1, {{359995, -402000}, {4, -402000}}},
        {"one side of 0h", -40.3, -40.1, 359.9, 360.0, {{359995, -402000}}},
        {"across the zone edge", -30.001, -29.999, 9.9, 10.1, {{10000, -300004}, {10000, -299996}}},
        {"below the edge only", -30.001, -30.0, 9.9, 10.1, {{10000, -300004}}},
        {"south cap, every hour", -90.0, -89.9, 0.0, 360.0, {{10000, -899900}, {200000, -899950}}},
        {"empty sky", 50.0, 51.0, 0.0, 360.0, {}},
    };
    for (const auto &row : rows) {
        // Starting from -1 shows that the 0 expected below was really set by readField.
        std::int16_t e = -1;
        EXPECT_EQ(placesOf(cat, row.decMin, row.decMax, row.raMin, row.raMax, &e), row.expected) << row.name;
        EXPECT_EQ(e, 0) << row.name;
    }
    // Only the touched zone is read: the 2,000 stars of the far zone never are.
    files.clear();
    placesOf(cat, -40.3, -40.1, 359.9, 0.1);
    // Two pieces with two bisections apiece give the 4; the bound grants up to 16 probes of 8
    // bytes to a bisection. Halving 2,008 records takes about 11 steps, so even a search over the
    // whole file would fit. The 3 covers the stars at -40.2 degrees.
    EXPECT_LT(files.bytes["UCAC1.DAT"], 3 * Ucac1RecordSize + 4 * 16 * 8)
        << "two bisections per piece of the field, then its records";
    files.clear();
    // Stars stand at 100.00, 100.01, 100.02, 100.03 and 100.04 inside these limits, hence five.
    // The field is a single piece, so the bound below allows two bisections only.
    EXPECT_EQ(placesOf(cat, 10.1, 10.3, 99.995, 100.045).size(), 5u);
    EXPECT_LT(files.bytes["UCAC1.DAT"], 5 * Ucac1RecordSize + 2 * 16 * 8);
}

TEST(Ucac1Reader, LookUpsInWholeAndPartialCopies)
{
    QTemporaryDir dir;
    const std::vector<Row> sky = testSky();
    const std::string whole = dir.filePath(QStringLiteral("whole.dat")).toStdString();
    writeBytes(whole, fileOf(sky));
    // A partial copy: the records of the far zone only, numbered as in the catalogue.
    std::vector<Row> part(sky.begin() + 7, sky.end());
    const std::string partial = dir.filePath(QStringLiteral("part.dat")).toStdString();
    writeBytes(partial, fileOf(part));
    CountingLayer files;
    for (const std::string &path : {whole, partial}) {
        Ucac1Catalogue cat(files);
        ASSERT_TRUE(cat.open(path));
        // The same numbers are tried in both copies, so the first one is the opening record of the
        // partial file but the eighth of the whole one. Past the end is 2009.
        const struct {
            const char *name;
            int number;
            bool found;
        } rows[] = {{"first of the partial copy", sky[7].number, true},
                    {"last", sky.back().number, true},
                    {"past the end", sky.back().number + 1, false},
                    {"zero", 0, false},
                    {"negative", -3, false}};
        for (const auto &row : rows) {
            Ucac1Star s;
            const std::int16_t e = cat.lookUp(row.number, s);
            EXPECT_EQ(e == 0, row.found) << path << " " << row.name;
            if (row.found) {
                EXPECT_EQ(s.number, row.number) << row.name;
            } else {
                EXPECT_EQ(e, Ucac1Error::CannotAccess) << row.name;
            }
        }
    }
    // A whole copy reads the star at its place: one record.
    Ucac1Catalogue cat(files);
    ASSERT_TRUE(cat.open(whole));
    files.clear();
    Ucac1Star s;
    // Index 100 carries number 101. Exactly one read proves that the place was computed from the
    // number and not searched for.
    ASSERT_EQ(cat.lookUp(sky[100].number, s), 0);
    EXPECT_EQ(files.reads["whole.dat"], 1);
}

TEST(Ucac1Reader, DamagedAndTruncatedFiles)
{
    QTemporaryDir dir;
    CountingLayer files;
    // A record whose right ascension is off the circle is passed over; the others stay.
    std::vector<Row> sky = catalogueOrder({{0, 20.0, -40.2}, {0, 20.1, -40.2}, {0, 20.2, -40.2}});
    std::string bytes = fileOf(sky);
    // Overwrites the right ascension of the third record, at its offset 0, with 2,147,483,647
    // milliarcseconds, about 596.5 degrees and so beyond 360.
    put32(reinterpret_cast<unsigned char *>(bytes.data()) + 2 * Ucac1RecordSize, 0x7FFFFFFF);
    const std::string damaged = dir.filePath(QStringLiteral("damaged.dat")).toStdString();
    writeBytes(damaged, bytes);
    Ucac1Catalogue cat(files);
    ASSERT_TRUE(cat.open(damaged));
    EXPECT_EQ(placesOf(cat, -41.0, -40.0, 19.0, 21.0).size(), 2u);
    EXPECT_EQ(placesOf(cat, -90.0, 90.0, 0.0, 360.0).size(), 2u);
    // Not whole records, empty, missing: the file does not open.
    const std::string truncated = dir.filePath(QStringLiteral("truncated.dat")).toStdString();
    // Seven bytes short, the size is no longer a multiple of the record length.
    writeBytes(truncated, bytes.substr(0, bytes.size() - 7));
    const std::string empty = dir.filePath(QStringLiteral("empty.dat")).toStdString();
    writeBytes(empty, std::string());
    for (const std::string &path : {truncated, empty, dir.filePath(QStringLiteral("none")).toStdString()}) {
        Ucac1Catalogue c(files);
        EXPECT_FALSE(c.open(path)) << path;
        // Look-ups and field reads on a catalogue that failed to open must return the error code,
        // so callers may ask without checking open first.
        Ucac1Star s;
        EXPECT_EQ(c.lookUp(1, s), Ucac1Error::CannotAccess) << path;
        EXPECT_EQ(c.readField(-90, 90, 0, 360, [](const Ucac1Star &) {}), Ucac1Error::CannotAccess) << path;
    }
}

// Runs the chart on a small field, then asks for the same star by number. InfoUcac1 takes no path,
// so a chart run with Ucac1_path set has to come before it.
TEST(Ucac1Chart, StarsOfTheFileReachTheChartAndTheInformation)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    const std::vector<Row> sky = testSky();
    const std::string path = dir.filePath(QStringLiteral("UCAC1.DAT")).toStdString();
    writeBytes(path, fileOf(sky));
    // The star's number is known only after sorting, so it is looked up by right ascension. Exact
    // comparison works here because the value is an unchanged copy of the same literal.
    int orion = 0;
    for (const Row &r : sky)
        if (r.ra == 83.82)
            orion = r.number;
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.Ucac1Displayed = 1;
    r.Ucac1_path = path;
    r.Staradv_ucacpm = 1;
    CountingLayer files;
    vur::SetPublishedFileLayer(&files);
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto stars = c.of(r, vur::CatalogueCode::Ucac1);
    ASSERT_EQ(stars.size(), 1u);
    const vur::ChartObject *o = stars.at(std::to_string(orion));
    EXPECT_FLOAT_EQ(o->Magnitude, 11.0f);
    EXPECT_EQ(o->Number, orion);
    EXPECT_LT(files.bytes["UCAC1.DAT"], 10 * Ucac1RecordSize + 4 * 32 * 8) << "only the field's zones";
    // Staradv_ucacpm: 26 years of -123.4 mas/yr in RA*cos(DE) move the star west, or not.
    const double carried = o->RightAscension;
    r.Staradv_ucacpm = 0;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const vur::ChartObject *fixed = c.of(r, vur::CatalogueCode::Ucac1).at(std::to_string(orion));
    EXPECT_NEAR(fixed->RightAscension, 83.82 * Deg, 1e-9);
    // The catalogue motion already includes the cosine of the declination, so the coordinate
    // difference is multiplied by it before comparing. Dividing by Deg and multiplying by 3.6e6
    // turns radians into milliarcseconds; the expected shift is -123.4 * 26 = -3208.4.
    EXPECT_NEAR((carried - fixed->RightAscension) * std::cos(-5.44 * Deg) / Deg * 3.6e6, -123.4 * 26.0, 1.0)
        << "mas";
    r.Staradv_ucacpm = 1;

    Ucac1Star s;
    std::int32_t error = -1;
    ASSERT_EQ(vur::InfoUcac1(orion, float(o->RightAscension), float(o->Declination), s, error), 0);
    EXPECT_EQ(s.number, orion);
    EXPECT_FLOAT_EQ(s.pmRa, -123.4f);
    EXPECT_EQ(vur::InfoUcac1(sky.back().number + 1, 0.0f, 0.0f, s, error), -1);
    EXPECT_EQ(error, 5006);

    // A file that is not whole records: the chart reports the catalogue, no crash.
    writeBytes(path, fileOf(sky).substr(0, 100));
    // The counting layer is a local of this test, so nullptr takes its place here before it goes
    // out of scope.
    vur::SetPublishedFileLayer(nullptr);
    ChartRun again;
    EXPECT_LT(again.run(r), 0);
    EXPECT_EQ(r.ErrorNumber, 5006);
    EXPECT_EQ(vur::InfoUcac1(orion, 0.0f, 0.0f, s, error), -1);
    EXPECT_EQ(error, 5006);
}

} // namespace
