// The NOMAD and USNO-B1.0 readers on small 0.1-degree zone files with their accelerators:
// decoding, fields at 0h, the pole and zone edges, damaged accelerators and zones, the
// look-up and the stars on a chart.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "publishedrecords.h"
#include "vur/acczones.h"
#include "vur/publishedstars.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;

using Star = ZoneStar;

// Gathers the designations that readRaw delivers for a box, in degrees, and sorts them so that a
// comparison doesn't depend on the order of reading. The read's own result code is handed back
// through error when the caller passes a pointer, and is otherwise dropped.
std::vector<std::string> idsOf(AccZoneCatalogue &c, double decMin, double decMax, double raMin, double raMax,
                               std::int16_t *error = nullptr)
{
    std::vector<std::string> out;
    const std::int16_t e = c.readRaw(decMin, decMax, raMin, raMax, [&](const unsigned char *, int z, int n) {
        char id[24];
        std::snprintf(id, sizeof id, "%04d-%07d", z, n);
        // Zone and running number are zero-padded to fixed widths, so sorting the strings sorts by
        // zone first and by number within the zone: 0899-0000001 comes before 0900-0000001.
        out.push_back(id);
    });
    if (error)
        *error = e;
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AccZoneReader, DecodesNomadAndUsnoBRecords)
{
    // The fixture is given the second magnitude in thousandths, so 11234 has to come back as
    // 11.234. Positions go in and come out in degrees.
    const std::string n = nomadRecord({123.456789, -12.345678, 11234});
    NomadStar s;
    decodeNomad(reinterpret_cast<const unsigned char *>(n.data()), s);
    EXPECT_NEAR(s.ra, 123.456789, 1e-6);
    EXPECT_NEAR(s.dec, -12.345678, 1e-6);
    EXPECT_FLOAT_EQ(s.epochRa, 1987.25f);
    EXPECT_FLOAT_EQ(s.pmRa, -12.3f);
    EXPECT_FLOAT_EQ(s.pmDec, 45.6f);
    EXPECT_FLOAT_EQ(s.magnitudes[1], 11.234f);
    EXPECT_EQ(s.magnitudes[2], -1000.0f) << "30000 mmag is none";
    EXPECT_EQ(s.usnoB, 123456789);
    // 0x401 has bits 0 and 10 set. Read as three-bit sources that is 1 in bits 0-2 and 2 in bits
    // 9-11, which the short-edition test below relies on.
    EXPECT_EQ(s.flags, 0x401);

    const std::string u = usnoBRecord({200.5, 45.25});
    UsnoBStar b;
    decodeUsnoB(reinterpret_cast<const unsigned char *>(u.data()), b);
    EXPECT_NEAR(b.ra, 200.5, 1e-6);
    EXPECT_NEAR(b.dec, 45.25, 1e-6);
    EXPECT_FLOAT_EQ(b.pmRa, -10.0f);
    EXPECT_FLOAT_EQ(b.pmDec, 20.0f);
    EXPECT_EQ(b.pmProbability, 7);
    EXPECT_EQ(b.motionFlag, 1);
    EXPECT_FLOAT_EQ(b.magnitudes[0], 13.45f);
    EXPECT_EQ(b.surveys[0], 1);
    EXPECT_EQ(b.fields[0], 123);
    EXPECT_EQ(b.starGalaxy[0], 2);
    EXPECT_FLOAT_EQ(b.magnitudes[1], 12.45f);
    EXPECT_EQ(b.magnitudes[4], -1000.0f);
}

// Runs the same boxes with and without accelerator files, so both ways of finding the first record
// must give the same stars.
TEST(AccZoneReader, FieldsAtZeroHoursPoleAndZoneEdges)
{
    for (const bool withAcc : {true, false}) {
        SCOPED_TRACE(withAcc ? "accelerator" : "bisection");
        QTemporaryDir dir;
        // A star's zone is its distance from the south pole in tenths of a degree, rounded down:
        // 0.05 gives 900, -0.05 gives 899, and 0.1 already belongs to 901. The top zone is 1799.
        const std::string folder = writeCatalogue(dir, 'm', {
            {359.95, 0.05}, {0.02, 0.05}, {180.0, 0.05},  // zone 900 either side of 0h
            {10.0, -0.05},                                // zone 899
            {10.0, 0.1},                                  // first star of zone 901
            {45.0, 89.95}, {250.0, 89.99},                // zone 1799
            {100.0, -89.99},                              // zone 0
        }, withAcc);
        CountingLayer files;
        AccZoneCatalogue cat(files, NomadLayout, NomadErrors);
        ASSERT_TRUE(cat.open(folder));
        // A raMin greater than raMax means a box through 0h. Running numbers follow right
        // ascension within a zone, so 0.02 is number 1, 180.0 is number 2 and 359.95 is number 3,
        // although 359.95 is listed first; the box through 0h must therefore skip number 2.
        const struct {
            const char *name;
            double decMin, decMax, raMin, raMax;
            std::vector<std::string> ids;
        } rows[] = {
            {"through 0h", -0.01, 0.09, 359.9, 0.1, {"0900-0000001", "0900-0000003"}},
            {"across zones", -0.1, 0.05, 9.0, 11.0, {"0899-0000001"}},
            {"zone edge", 0.09, 0.11, 9.0, 11.0, {"0901-0000001"}},
            {"north pole", 89.9, 90.0, 0.0, 360.0, {"1799-0000001", "1799-0000002"}},
            {"south pole", -90.0, -89.9, 0.0, 360.0, {"0000-0000001"}},
        };
        for (const auto &r : rows) {
            // Starts at -1 so that the 0 expected below has to come from the read itself.
            std::int16_t e = -1;
            EXPECT_EQ(idsOf(cat, r.decMin, r.decMax, r.raMin, r.raMax, &e), r.ids) << r.name;
            EXPECT_EQ(e, 0) << r.name;
        }
    }
}

TEST(AccZoneReader, ReadsOnlyTheQuartersTheFieldTouches)
{
    QTemporaryDir dir;
    std::vector<Star> stars;
    // Eleven zones of 960 stars, 0.375 degrees apart, fill the whole circle. A quarter hour is
    // 3.75 degrees and so holds exactly 10 of them.
    for (int z = 895; z <= 905; ++z)
        for (int i = 0; i < 960; ++i)
            stars.push_back({i * 0.375, -90.0 + z * 0.1 + 0.05});
    const std::string folder = writeCatalogue(dir, 'b', stars);
    CountingLayer files;
    AccZoneCatalogue cat(files, UsnoBLayout, UsnoBErrors);
    ASSERT_TRUE(cat.open(folder));
    // Forgets what opening the catalogue read, so that the counts below belong to this one field.
    files.clear();
    // Between 100 and 101 degrees lie 100.125, 100.5 and 100.875, three stars in each zone. The
    // declinations -0.05, 0.05 and 0.15 fall inside the box, while those of zones 898 and 902
    // don't.
    EXPECT_EQ(idsOf(cat, -0.06, 0.155, 100.0, 101.0).size(), 3u * 3u);  // zones 899..901
    std::set<std::string> cats;
    std::size_t bytes = 0;
    // Accelerator files are left out of the sum, because the expected figure covers star records
    // alone.
    for (const auto &b : files.bytes)
        if (b.first.find(".cat") != std::string::npos) {
            cats.insert(b.first);
            bytes += b.second;
        }
    EXPECT_EQ(cats, (std::set<std::string>{"b0899.cat", "b0900.cat", "b0901.cat"}));
    // Right ascensions 100 to 101 lie within the quarter hour from 97.5 to 101.25 degrees, so 10
    // records of 80 bytes from each of three zones make 2400 bytes.
    EXPECT_EQ(bytes, 3u * 10u * 80u) << "one quarter hour (10 records) per zone";
}

TEST(AccZoneReader, DamagedAcceleratorsAndZones)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, 'm', {{10.0, 0.05}, {11.0, 0.05}});
    SystemFileLayer files;
    const QString acc = dir.filePath(QStringLiteral("090/m0900.acc"));
    const QByteArray good = qor::test::readFile(acc);
    // The stars at 10 and 11 degrees are at 0.67 and 0.73 hours, so the good file's line for 0.50
    // hours says that it starts at record 1 and counts 2. The first two rows change that count: 9
    // runs past the two records there are, and the largest signed 64-bit value would overflow when
    // added to the start.
    const struct {
        const char *name;
        QByteArray acc;
    } rows[] = {
        {"count past the end", QByteArray(good).replace(" 0.50        1        2", " 0.50        1        9")},
        {"count beyond 64 bits", QByteArray(good).replace(" 0.50        1        2", " 0.50        1 9223372036854775807")},
        {"a line missing", good.left(good.lastIndexOf("23.75"))},
        {"not text", QByteArray(64, '\xff')},
    };
    for (const auto &r : rows) {
        // QByteArray::replace leaves the bytes alone when the pattern isn't found. This stops a
        // change in the accelerator's layout from turning a damaged row into an undamaged one.
        ASSERT_NE(r.acc, good) << r.name;
        qor::test::writeFile(acc, r.acc);
        AccZoneCatalogue cat(files, NomadLayout, NomadErrors);
        ASSERT_TRUE(cat.open(folder));
        std::int16_t e = 0;
        // A damaged accelerator fails the read with no star delivered; the reader doesn't fall
        // back to bisection as it does when the accelerator is absent.
        EXPECT_TRUE(idsOf(cat, 0.0, 0.09, 0.0, 360.0, &e).empty()) << r.name;
        EXPECT_EQ(e, NomadError::IndexRead) << r.name;
    }
    // Puts the good accelerator back, so that the errors that follow can come from the zone file
    // alone.
    qor::test::writeFile(acc, good);
    {
        // Three stray bytes make the file 179 bytes long, no longer a multiple of the 88-byte
        // record. The inner block closes the file, and so writes the bytes out, before the
        // catalogue reads it.
        QFile f(dir.filePath(QStringLiteral("090/m0900.cat")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("xyz", 3);
    }
    AccZoneCatalogue cat(files, NomadLayout, NomadErrors);
    ASSERT_TRUE(cat.open(folder));
    std::int16_t e = 0;
    idsOf(cat, 0.0, 0.09, 0.0, 360.0, &e);
    EXPECT_EQ(e, NomadError::IndexRead);
    unsigned char rec[88];
    // A look-up by number meets the same damage as a field read. Zone 1800 lies past the last
    // zone, 1799, and at this level that is simply not found.
    EXPECT_EQ(cat.lookUpRaw(900, 1, rec), NomadError::IndexRead);
    EXPECT_EQ(cat.lookUpRaw(1800, 1, rec), NomadError::NotFound);
}

TEST(AccZoneReader, LookUpByDesignation)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, 'm', {{10.0, 0.05, 11000}, {11.0, 0.05, 12500}});
    NomadStar s;
    std::int32_t error = 0;
    ASSERT_EQ(vur::LookUpNomad("0900-0000002", folder, s, error), 0);
    EXPECT_FLOAT_EQ(s.magnitudes[1], 12.5f);
    EXPECT_EQ(s.zone, 900);
    // Running numbers start at 1, so 0 is a bad identifier, while 3 is well formed but past the
    // two stars. Zone 901 is valid and has no stars here, hence not found; zone 1800 can't exist,
    // and LookUpNomad reports it as a bad identifier where lookUpRaw says not found.
    const struct {
        const char *id;
        std::int32_t error;
    } misses[] = {{"0900-0000003", NomadError::NotFound}, {"0900-0000000", NomadError::BadIdentifier},
                  {"09x0-0000001", NomadError::BadIdentifier}, {"", NomadError::BadIdentifier},
                  {"1800-0000001", NomadError::BadIdentifier}, {"0901-0000001", NomadError::NotFound}};
    for (const auto &m : misses) {
        EXPECT_EQ(vur::LookUpNomad(m.id, folder, s, error), -1) << m.id;
        EXPECT_EQ(error, m.error) << m.id;
    }
    UsnoBStar u;
    EXPECT_EQ(vur::LookUpUsnoB("0900-0000001", folder, u, error), -1);
    EXPECT_EQ(error, UsnoBError::CannotAccess) << "no USNO-B zone in a NOMAD folder";
}

TEST(AccZoneChart, NomadAndUsnoBStarsOnASmallField)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir nomadDir, usnoDir;
    // Declination -5.45 is 84.55 degrees from the south pole, hence the zone 845 in the
    // designations below. Two of these four stars must reach the chart: the one of magnitude 17
    // and the one at right ascension 90 are left out.
    const std::vector<Star> stars = {{83.80, -5.45, 11000}, {83.82, -5.43, 13000}, {83.84, -5.44, 17000},
                                     {90.0, -5.40}};
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.NomadDisplayed = 1;
    r.Nomad_path = writeCatalogue(nomadDir, 'm', stars);
    r.UsnobDisplayed = 1;
    r.UsnobPath = writeCatalogue(usnoDir, 'b', {{83.81, -5.44}});
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto nomad = c.of(r, vur::CatalogueCode::Nomad);
    ASSERT_EQ(nomad.size(), 2u);
    EXPECT_NEAR(nomad.at("0845-0000001")->Magnitude, 11.0f, 1e-4);
    const auto usno = c.of(r, vur::CatalogueCode::UsnoB);
    ASSERT_EQ(usno.size(), 1u);
    EXPECT_NEAR(usno.begin()->second->Magnitude, 13.45f, 1e-4) << "blue first";
    // The same request now asks for red, and the star's chart magnitude moves from the record's
    // first magnitude, 13.45, to its second, 12.45.
    r.Staradv_usnomagrb = 1;
    ASSERT_EQ(c.run(r), 0);
    EXPECT_NEAR(c.of(r, vur::CatalogueCode::UsnoB).begin()->second->Magnitude, 12.45f, 1e-4) << "red asked";

    // An unreadable NOMAD folder fails the whole chart instead of leaving its stars out, and the
    // reason is left in the request's ErrorNumber.
    r.Nomad_path = nomadDir.path().toStdString() + "/none";
    EXPECT_EQ(c.run(r), -1);
    EXPECT_EQ(r.ErrorNumber, NomadError::CannotAccess);
}

TEST(AccZoneReader, NomadSourcesFlagsAndUsnoBErrorWords)
{
    // The word at byte 84, the last of the 88, is overwritten. It packs four three-bit sources
    // from bit 0 up, then one flag per bit from bit 12, so entries 0, 4 and 18 are bits 12, 16 and
    // 30.
    std::string n = nomadRecord({10.0, 10.0});
    // Sources: astrometry 5, blue 6, visual 0, red 2; flags entries 0, 4 and 18.
    put32(reinterpret_cast<unsigned char *>(n.data()) + 84,
          5 | 6 << 3 | 0 << 6 | 2 << 9 | 1 << 12 | 1 << 16 | 1 << 30);
    NomadStar ns;
    decodeNomad(reinterpret_cast<const unsigned char *>(n.data()), ns);
    EXPECT_EQ(ns.sources[0], 5);
    EXPECT_EQ(ns.sources[1], 6);
    EXPECT_EQ(ns.sources[2], 0);
    EXPECT_EQ(ns.sources[3], 2);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(ns.flagEntries[i], (i == 0 || i == 4 || i == 18) ? 1 : 0) << i;

    std::string u = usnoBRecord({10.0, 10.0});
    // j M R Q yyy xxx and k eee vvv uuu.
    put32(reinterpret_cast<unsigned char *>(u.data()) + 12, 1 * 1000000000 + 4 * 100000000 + 12 * 1000 + 7);
    // Both words are decimal digits packed into an integer. The first is 1400012007: spike 1,
    // detections 4, proper-motion errors 12 in declination and 7 in right ascension. This one is
    // 1285130120: its leading 1 is ys4, 285 is the epoch in tenths of a year after 1950, so
    // 1978.5, and 130 and 120 are the declination and right ascension errors.
    put32(reinterpret_cast<unsigned char *>(u.data()) + 16, 1 * 1000000000 + 285 * 1000000 + 130 * 1000 + 120);
    UsnoBStar us;
    decodeUsnoB(reinterpret_cast<const unsigned char *>(u.data()), us);
    EXPECT_EQ(us.pmRaError, 7);
    EXPECT_EQ(us.pmDecError, 12);
    EXPECT_EQ(us.detections, 4);
    EXPECT_EQ(us.diffractionSpike, 1);
    EXPECT_EQ(us.raError, 120);
    EXPECT_EQ(us.decError, 130);
    EXPECT_NEAR(us.epoch, 1978.5, 1e-9);
    EXPECT_EQ(us.ys4, 1);
}

TEST(AccZoneChart, InformationLookUpsOfTheChartStars)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir nomadDir, usnoDir;
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.NomadDisplayed = 1;
    r.Nomad_path = writeCatalogue(nomadDir, 'm', {{83.80, -5.45, 11000}, {83.82, -5.43, 13000}});
    r.UsnobDisplayed = 1;
    r.UsnobPath = writeCatalogue(usnoDir, 'b', {{83.81, -5.44}, {83.83, -5.44}});
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    NomadStar n;
    std::int32_t error = -1;
    // InfoNOMAD takes no folder, so it depends on the one the chart run has just set. The zone and
    // running number pick the record; the position passed as zeros doesn't prevent a match.
    ASSERT_EQ(vur::InfoNOMAD(845, 2, 0.0f, 0.0f, n, error), 0) << error;
    EXPECT_FLOAT_EQ(n.magnitudes[1], 13.0f);
    EXPECT_EQ(vur::InfoNOMAD(845, 3, 0.0f, 0.0f, n, error), -1);
    EXPECT_EQ(error, NomadError::NotFound);

    // The chart's USNO-B record: source index = running number, flags from word 2.
    const auto usno = c.of(r, vur::CatalogueCode::UsnoB);
    ASSERT_EQ(usno.size(), 2u);
    const vur::ChartObject *second = usno.at("0845-0000002");
    EXPECT_EQ(second->Number, 2);
    EXPECT_EQ(second->Flags & 1, 1) << "proper-motion catalogue flag";
    UsnoBStar u;
    ASSERT_EQ(vur::InfoUsnoB(float(second->RightAscension), float(second->Declination), second->Number, "", u,
                             error), 0)
        << error;
    // The chart object carries radians while the decoded record is in degrees, so the star comes
    // back as 83.83.
    EXPECT_NEAR(u.ra, 83.83, 1e-6);
    EXPECT_EQ(u.zone, 845);
    // A source index whose record lies elsewhere, and a missing folder.
    EXPECT_EQ(vur::InfoUsnoB(float(10.0 * Deg), float(-5.44 * Deg), 2, "", u, error), -1);
    // Declination -5.44 leads to the same zone 845, and number 2 does exist there, but at right
    // ascension 83.83 instead of 10. The position is checked as well as the number.
    EXPECT_EQ(error, UsnoBError::NotFound);
    EXPECT_EQ(vur::InfoUsnoB(float(second->RightAscension), float(second->Declination), 2,
                             usnoDir.path().toStdString() + "/none", u, error), -1);
    EXPECT_EQ(error, UsnoBError::CannotAccess);
}

} // namespace

namespace {

// n stars of zone 900, a degree apart in right ascension.
std::vector<Star> zone900(int n)
{
    std::vector<Star> stars;
    // Star i has running number i + 1, right ascension 10 + i and a magnitude a tenth fainter than
    // the one before, so number 2 is at 11 degrees with magnitude 11.1.
    for (int i = 0; i < n; ++i)
        stars.push_back({10.0 + i, 0.05, 11000 + 100 * i});
    return stars;
}

} // namespace

TEST(NomadShortEdition, EditionFromTheAcceleratorOrTheSize)
{
    // 4 full records and 11 short ones are both 352 bytes: only the accelerator tells them apart.
    const struct {
        // Without an accelerator the file size has to decide. Three short records are 96 bytes, no
        // multiple of 88, so the edition is short; three full ones are 264 bytes, a multiple of 88
        // but not of 32. A size that fits both is taken as full.
        const char *name;
        int stars;
        bool withAcc, shortNomad;
        int edition;
    } rows[] = {
        {"full with accelerator", 2, true, false, 1},
        {"short with accelerator", 2, true, true, 2},
        {"full, 352 bytes, accelerator", 4, true, false, 1},
        {"short, 352 bytes, accelerator", 11, true, true, 2},
        {"short without accelerator", 3, false, true, 2},
        {"full without accelerator", 3, false, false, 1},
        {"short, 352 bytes, no accelerator: read as full", 11, false, true, 1},
    };
    for (const auto &r : rows) {
        QTemporaryDir dir;
        const std::string folder = writeCatalogue(dir, 'm', zone900(r.stars), r.withAcc, r.shortNomad);
        EXPECT_EQ(vur::NomadEdition(folder), r.edition) << r.name;
        EXPECT_EQ(vur::NOMADcatalogType(folder.c_str()), r.edition) << r.name;
        SystemFileLayer files;
        AccZoneCatalogue cat(files, NomadLayout, NomadErrors);
        ASSERT_TRUE(cat.open(folder)) << r.name;
        EXPECT_EQ(cat.recordSize(), r.edition == 2 ? 32u : 88u) << r.name;
        // Leaves out the row whose short records are read as full: its 352 bytes are taken for 4
        // records, so the count can't be the 11 stars written.
        if (r.edition == 2 || !r.shortNomad) {
            EXPECT_EQ(idsOf(cat, 0.0, 0.1, 0.0, 360.0).size(), std::size_t(r.stars)) << r.name;
        }
    }
    EXPECT_EQ(vur::NomadEdition(""), 0);
}

TEST(NomadShortEdition, ShortRecordsReadAsNoneWhereTheyKeepNothing)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, 'm', zone900(3), true, true);
    NomadStar s;
    std::int32_t error = 0;
    ASSERT_EQ(vur::LookUpNomad("0900-0000002", folder, s, error), 0) << error;
    EXPECT_NEAR(s.ra, 11.0, 1e-9);
    EXPECT_NEAR(s.dec, 0.05, 1e-9);
    EXPECT_FLOAT_EQ(s.pmRa, -12.3f);
    EXPECT_FLOAT_EQ(s.pmDec, 45.6f);
    // Number 2 was written with 11100 thousandths, hence 11.1 in the second place. The third
    // magnitude has no value in the record and reads as -1000.
    const float mags[6] = {13.1f, 11.1f, -1000.0f, 10.5f, 10.2f, 10.1f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(s.magnitudes[i], mags[i]) << i;
    EXPECT_EQ(s.sources[0], 1) << "flags word 0x401: bits 0-2";
    EXPECT_EQ(s.sources[3], 2) << "bits 9-11";
    // What the short record does not keep is "none" by the information window's tests.
    EXPECT_GE(s.raError, 999.0f);
    EXPECT_GE(s.decError, 999.0f);
    EXPECT_EQ(s.epochRa, 0.0f);
    EXPECT_EQ(s.pmRaError, 0.0f);
    EXPECT_EQ(s.usnoB, 0);
    EXPECT_EQ(s.tycho2, 0);
    EXPECT_EQ(vur::LookUpNomad("0900-0000004", folder, s, error), -1);
    EXPECT_EQ(error, NomadError::NotFound);

    // A short zone file cut inside a record.
    QFile f(dir.filePath(QStringLiteral("090/m0900.cat")));
    // QFile::resize works by file name without opening the file. The 91 bytes left are a multiple
    // of neither 32 nor 88, so the cut shows whichever edition is assumed.
    ASSERT_TRUE(f.resize(32 * 3 - 5));
    SystemFileLayer files;
    AccZoneCatalogue cat(files, NomadLayout, NomadErrors);
    ASSERT_TRUE(cat.open(folder));
    std::int16_t e = 0;
    idsOf(cat, 0.0, 0.1, 0.0, 360.0, &e);
    EXPECT_EQ(e, NomadError::IndexRead);
}

TEST(NomadShortEdition, ChartAndInformationOfTheShortEdition)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir nomadDir;
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.NomadDisplayed = 1;
    r.Nomad_path = writeCatalogue(nomadDir, 'm', {{83.80, -5.45, 11000}, {83.82, -5.43, 13000}, {90.0, -5.40}},
                                  true, true);
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto nomad = c.of(r, vur::CatalogueCode::Nomad);
    ASSERT_EQ(nomad.size(), 2u);
    EXPECT_NEAR(nomad.at("0845-0000001")->Magnitude, 11.0f, 1e-4);
    NomadStar n;
    std::int32_t error = -1;
    // The look-up must go on using the short edition that the chart run found in this folder.
    // Fields the short record doesn't hold, such as twoMass, come back as 0.
    ASSERT_EQ(vur::InfoNOMAD(845, 2, 0.0f, 0.0f, n, error), 0) << error;
    EXPECT_FLOAT_EQ(n.magnitudes[1], 13.0f);
    EXPECT_EQ(n.twoMass, 0);
}
