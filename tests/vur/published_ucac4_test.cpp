// The UCAC4 reader on small zone files in the published layout, the stars it gives the
// chart and its look-up; the Tycho-2 entry kind on the chart.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "publishedfixture.h"
#include "support/testsupport.h"
#include "vur/catalogfiles.h"
#include "vur/computeobjects.h"
#include "vur/publishedstars.h"
#include "vur/ucac4.h"

namespace {

using namespace vur::catalog;
constexpr double Deg = M_PI / 180.0;

// Stores the low 32 bits of v, lowest byte first. The cast to unsigned wraps modulo 2^32, so a
// negative value comes out in two's complement, and the shifts give the same bytes on a host of
// either byte order.
void put32(unsigned char *p, std::int64_t v)
{
    const auto u = std::uint32_t(v);
    p[0] = u & 0xFF;
    p[1] = (u >> 8) & 0xFF;
    p[2] = (u >> 16) & 0xFF;
    p[3] = (u >> 24) & 0xFF;
}
// The 16-bit counterpart of put32, also lowest byte first. A negative proper motion wraps: -1234
// becomes 0xFB2E and is stored as 2E FB.
void put16(unsigned char *p, int v)
{
    p[0] = std::uint16_t(v) & 0xFF;
    p[1] = (std::uint16_t(v) >> 8) & 0xFF;
}

// The tests fill this by aggregate initialisation, so the order of the members is part of its use.
// A new member belongs at the end, or the positional lists below would shift their values into
// other fields without an error.
struct Star {
    double ra, dec;          // degrees
    int magm = 12000;        // millimagnitudes
    int pmra = 0, pmdc = 0;  // 0.1 mas/yr
    int cdf = 0, objt = 0;
    std::int32_t unique = 0;
};

std::string record(const Star &s)
{
    unsigned char r[Ucac4RecordSize] = {};
    put32(r, std::llround(s.ra * 3.6e6));
    put32(r + 4, std::llround((s.dec + 90.0) * 3.6e6));
    put16(r + 8, s.magm);
    // The second magnitude is 100 more than the first, so a decoder that swaps the two words fails
    // the test: 11234 must come back with 11334.
    put16(r + 10, s.magm + 100);
    r[12] = 5;
    r[13] = std::uint8_t(s.objt);
    r[14] = std::uint8_t(s.cdf);
    // The error bytes are signed with an offset of 128, which lets one byte hold 0 to 255. Here 15
    // is stored as -113, and the decoder has to add 128 again.
    r[15] = std::uint8_t(std::int8_t(15 - 128));   // 15 mas
    r[16] = std::uint8_t(std::int8_t(20 - 128));
    r[17] = 4;
    r[18] = 3;
    r[19] = 7;
    // Epochs count hundredths of a year from 1900, so 10012 is 1900 + 100.12.
    put16(r + 20, 10012);                          // 2000.12
    put16(r + 22, 9950);                           // 1999.50
    put16(r + 24, s.pmra);
    put16(r + 26, s.pmdc);
    r[28] = std::uint8_t(std::int8_t(251 - 128));  // code 25.1
    r[29] = std::uint8_t(std::int8_t(12 - 128));
    put32(r + 30, 123456789);
    put16(r + 34, 10500);
    put16(r + 46, 13250);
    put32(r + 62, 300000000);
    put32(r + 68, s.unique);
    put16(r + 72, 181);
    put32(r + 74, 4242);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

// Zones are 0.2 degrees high and numbered from 1 at the south pole. Declination 0.05 gives 90.05 /
// 0.2 = 450.25, hence zone 451. A star exactly on an edge goes to the zone north of it, and the
// minimum keeps +90 in zone 900 where the formula would give 901.
int zoneOfDec(double dec) { return std::min(900, int(std::floor((dec + 90.0) / 0.2)) + 1); }

// Writes zone files sorted by RA; returns the folder.
std::string writeCatalogue(const QTemporaryDir &dir, std::vector<Star> stars, const char *sub = "")
{
    // Sorting before the split leaves each zone file in RA order, which a bisection on RA needs.
    // It also fixes the star numbers, which are 1-based positions in the file: RA 0.02, 180.0 and
    // 359.95 in zone 451 become 1, 2 and 3, whatever order the test lists them in.
    std::sort(stars.begin(), stars.end(), [](const Star &a, const Star &b) { return a.ra < b.ra; });
    std::map<int, std::string> zones;
    for (const Star &s : stars)
        zones[zoneOfDec(s.dec)] += record(s);
    if (*sub)
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    const QString folder = QDir(dir.path()).filePath(QString::fromLatin1(sub));
    for (const auto &z : zones) {
        // The zone number is padded to three digits, so zone 1 is written as z001.
        QFile f(folder + QStringLiteral("/z%1").arg(z.first, 3, 10, QLatin1Char('0')));
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a string. EXPECT records the failure and carries on.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(z.second.data(), qint64(z.second.size()));
    }
    // The top folder is returned even when the files went into sub, so a test that passes "u4b"
    // also checks that open finds the zone files one level down.
    return dir.path().toStdString();
}

// The system's files, with every read counted by file name and bytes.
class CountingLayer : public FileLayer {
public:
    // Size queries pass straight through and are not counted; the totals cover read calls only.
    std::int64_t size(const std::string &path) override { return system.size(path); }
    bool read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n) override
    {
        // Keeps what follows the last slash. Without a slash rfind gives npos, and adding 1 wraps
        // to 0, so the whole path serves as the name.
        const std::string name = path.substr(path.rfind('/') + 1);
        reads[name] += 1;
        // Adds the bytes asked for, before the read is made, so a read that fails is counted too.
        bytes[name] += n;
        return system.read(path, offset, buffer, n);
    }
    SystemFileLayer system;
    std::map<std::string, int> reads;
    std::map<std::string, std::size_t> bytes;
};

// Runs one field query and returns the designations of the stars it reports. The error code goes
// to the caller only if a pointer is given; otherwise it is dropped, and only the list shows the
// outcome.
std::vector<std::string> idsOf(Ucac4Catalogue &c, double decMin, double decMax, double raMin,
                               double raMax, std::int16_t *error = nullptr)
{
    std::vector<std::string> out;
    const std::int16_t e = c.readField(decMin, decMax, raMin, raMax, [&](const Ucac4Star &s) {
        char id[16];
        std::snprintf(id, sizeof id, "%03d-%06d", s.zone, s.number);
        out.push_back(id);
    });
    if (error)
        *error = e;
    // Makes the result independent of the order of reading, which matters for a field through 0h.
    // The zero padding makes text order equal to order by zone and number.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Ucac4Reader, DecodesEveryField)
{
    Star s{123.456789, -12.345678, 11234, -1234, 567, 21, 1, 987654};
    const std::string r = record(s);
    Ucac4Star d;
    decodeUcac4(reinterpret_cast<const unsigned char *>(r.data()), d);
    // The tolerance of 1e-6 degrees is 3.6 milliarcseconds, a little more than the rounding to
    // whole milliarcseconds in record.
    EXPECT_NEAR(d.ra, 123.456789, 1e-6);
    EXPECT_NEAR(d.dec, -12.345678, 1e-6);
    EXPECT_EQ(d.modelMmag, 11234);
    EXPECT_EQ(d.apertureMmag, 11334);
    // The record holds 21 in this byte, and the flag expected from it is the tens digit, 2.
    EXPECT_EQ(d.doubleStarFlag, 2);
    EXPECT_EQ(d.doubleStarType, 1);
    EXPECT_EQ(d.raError, 15);
    EXPECT_EQ(d.decError, 20);
    EXPECT_EQ(d.epochRa, 10012);
    EXPECT_EQ(d.epochDec, 9950);
    EXPECT_EQ(d.pmRa, -1234);
    EXPECT_EQ(d.pmDec, 567);
    EXPECT_EQ(d.pmRaError, 251);
    EXPECT_EQ(d.twoMassId, 123456789u);
    EXPECT_EQ(d.uniqueNumber, 987654);
    EXPECT_EQ(d.ucac2Zone, 181);
    EXPECT_EQ(d.ucac2Number, 4242);
}

TEST(Ucac4Reader, FieldsAtZeroHoursPolesAndZoneEdges)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {359.95, 0.05}, {0.02, 0.05}, {180.0, 0.05},     // zone 451, both sides of 0h
        {10.0, -0.05},                                   // zone 450
        {10.0, 0.2},                                     // first star of zone 452 (edge)
        {45.0, 89.95}, {250.0, 89.99},                   // zone 900, by the pole
        {100.0, -89.99},                                 // zone 1
    }, "u4b");
    CountingLayer files;
    Ucac4Catalogue cat(files);
    ASSERT_TRUE(cat.open(folder));
    // Bounds are in degrees. A raMin greater than raMax means that the field runs through 0h:
    // 359.9 to 0.1 takes the stars at 359.95 and 0.02 but not the one at 180.0.
    struct Row {
        const char *name;
        double decMin, decMax, raMin, raMax;
        std::vector<std::string> ids;
    };
    const Row rows[] = {
        {"through 0h", -0.1, 0.1, 359.9, 0.1, {"451-000001", "451-000003"}},
        {"east of 0h only", -0.1, 0.1, 0.0, 0.1, {"451-000001"}},
        {"across zones", -0.1, 0.1, 9.0, 11.0, {"450-000001"}},
        {"zone edge included", 0.19, 0.21, 9.0, 11.0, {"452-000001"}},
        {"north pole, every RA", 89.9, 90.0, 0.0, 360.0, {"900-000001", "900-000002"}},
        {"south pole", -90.0, -89.9, 0.0, 360.0, {"001-000001"}},
        {"empty band", 30.0, 31.0, 0.0, 360.0, {}},
    };
    for (const Row &r : rows) {
        // Starts from a value other than 0, so the check below passes only if the query has stored
        // its result. A band without zone files, such as 30 to 31 degrees, must also give 0: an
        // absent zone counts as empty, not as an error.
        std::int16_t e = -1;
        EXPECT_EQ(idsOf(cat, r.decMin, r.decMax, r.raMin, r.raMax, &e), r.ids) << r.name;
        EXPECT_EQ(e, 0) << r.name;
    }
}

TEST(Ucac4Reader, ReadsOnlyTheZonesAndRecordsTheFieldTouches)
{
    QTemporaryDir dir;
    std::vector<Star> stars;
    // Fills 21 neighbouring zones with 2,000 stars each, 0.18 degrees apart in RA and on the
    // middle line of the zone, so that unneeded reads in declination or RA would show up in the
    // counts.
    for (int z = 440; z <= 460; ++z)
        for (int i = 0; i < 2000; ++i)
            stars.push_back({i * 0.18, -90.0 + (z - 1) * 0.2 + 0.1});
    const std::string folder = writeCatalogue(dir, stars);
    CountingLayer files;
    Ucac4Catalogue cat(files);
    ASSERT_TRUE(cat.open(folder));
    // The counts are cleared after open, so that only the reads of the field query are measured.
    files.reads.clear();
    files.bytes.clear();
    const auto ids = idsOf(cat, -0.3, 0.3, 100.0, 101.0);
    // The field edges at -0.3 and 0.3 fall on the middle lines of zones 449 and 452, so the limits
    // have to count as inside. In RA the stars 556 to 561 fit, which makes 6 in each of 4 zones.
    EXPECT_EQ(ids.size(), 4u * 6u);  // zones 449..452, stars at 100.08 .. 100.98
    std::set<std::string> touched;
    // The sum over all files read is held below 62,400 bytes, a tenth of the 624,000 in the four
    // zone files.
    std::size_t total = 0;
    for (const auto &b : files.bytes) {
        touched.insert(b.first);
        total += b.second;
    }
    EXPECT_EQ(touched, (std::set<std::string>{"z449", "z450", "z451", "z452"}));
    // Bisection and the interval: far below one zone file (2,000 records of 78 bytes).
    EXPECT_LT(total, 4u * 2000u * 78u / 10u);
}

TEST(Ucac4Reader, DamagedFilesGiveTheReadErrorNeverARead)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {{10.0, 0.05}, {11.0, 0.05}});
    {
        // The block ends the life of the QFile, which closes it and writes out its buffer before
        // the catalogue reads the file.
        QFile f(dir.filePath(QStringLiteral("z451")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The file now has 2 * 78 + 3 = 159 bytes, not a whole number of records. Even star 1,
        // whose own bytes are intact, must then give DataRead.
        f.write("xyz", 3);  // truncated last record
    }
    Ucac4Catalogue cat(*new SystemFileLayer);
    ASSERT_TRUE(cat.open(folder));
    std::int16_t e = 0;
    idsOf(cat, 0.0, 0.1, 0.0, 360.0, &e);
    EXPECT_EQ(e, Ucac4Error::DataRead);
    Ucac4Star s;
    EXPECT_EQ(cat.lookUp(451, 1, s), Ucac4Error::DataRead);
    // Zone 452 is a valid number without a file, while 0 and 901 lie outside 1 to 900. All three
    // count as a star that is not there, not as a read failure.
    EXPECT_EQ(cat.lookUp(452, 1, s), Ucac4Error::NotFound);
    EXPECT_EQ(cat.lookUp(0, 1, s), Ucac4Error::NotFound);
    EXPECT_EQ(cat.lookUp(901, 1, s), Ucac4Error::NotFound);
}

TEST(Ucac4Reader, IndexChoosesTheBinsAndAnIndexPastTheEndIsAnError)
{
    QTemporaryDir dir;
    // Zone 451: stars at RA 0.1, 0.3, 0.6 (bins 0, 1, 2).
    const std::string folder = writeCatalogue(dir, {{0.1, 0.05}, {0.3, 0.05}, {0.6, 0.05}});
    // Two tables with a row of 1440 RA bins, each 0.25 degrees wide, for each of the 900 zones. n0
    // is the number of stars in the zone before the bin and nn the number in it. Zone 451 is row
    // 450, as rows count from 0.
    std::vector<std::int32_t> n0(1440 * 900, 0), nn(1440 * 900, 0);
    const int row = 450 * 1440;
    // First every bin is given 3 stars before it, which is right for the empty bins east of RA
    // 0.6. The three occupied bins are then set one by one.
    for (int b = 0; b < 1440; ++b)
        n0[row + b] = 3;
    n0[row + 0] = 0; nn[row + 0] = 1;
    n0[row + 1] = 1; nn[row + 1] = 1;
    n0[row + 2] = 2; nn[row + 2] = 1;
    // Captures the tables by reference, so a second call writes the changed counts. The file holds
    // all of n0 followed by all of nn, and it is closed when the lambda returns.
    auto writeIndex = [&] {
        QDir(dir.path()).mkpath(QStringLiteral("u4i"));
        QFile f(dir.filePath(QStringLiteral("u4i/u4index.unf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(n0.data()), qint64(n0.size() * 4));
        f.write(reinterpret_cast<const char *>(nn.data()), qint64(nn.size() * 4));
    };
    writeIndex();
    CountingLayer files;
    {
        Ucac4Catalogue cat(files);
        ASSERT_TRUE(cat.open(folder));
        EXPECT_TRUE(cat.hasIndex());
        files.bytes.clear();
        // RA 0.26 to 0.4 lies wholly in bin 1, whose entry (1 before, 1 inside) leads to record 2
        // alone. That is why exactly 78 bytes may be read from the zone file.
        EXPECT_EQ(idsOf(cat, 0.0, 0.1, 0.26, 0.4), std::vector<std::string>{"451-000002"});
        EXPECT_EQ(files.bytes["z451"], 78u);  // the one bin's record
    }
    // The entry now asks for 2 + 50 = 52 stars from a file of 3 records. The reader must report
    // the index as the cause, not the zone file.
    nn[row + 2] = 50;  // bin 2 claims stars past the end of the zone file
    writeIndex();
    Ucac4Catalogue cat(files);
    ASSERT_TRUE(cat.open(folder));
    std::int16_t e = 0;
    idsOf(cat, 0.0, 0.1, 0.0, 1.0, &e);
    EXPECT_EQ(e, Ucac4Error::IndexRead);
}

TEST(Ucac4Reader, FieldBoundsWrapAndReachThePoles)
{
    double raMin, raMax, decMin, decMax;
    // Takes centre and radius in radians and gives bounds in degrees. At declination 10 a radius
    // of 1 degree spans 1 / cos(10) = 1.0154 degrees of RA to each side, so the limits are about
    // 359.485 and 1.515.
    vur::detail::fieldBounds(0.5 * Deg, 10.0 * Deg, 1.0 * Deg, raMin, raMax, decMin, decMax);
    EXPECT_GT(raMin, 358.0);  // wraps through 0h
    EXPECT_NEAR(raMax, 0.5 + std::asin(std::sin(Deg)) / std::cos(10 * Deg) / Deg, 1e-3);
    EXPECT_NEAR(decMin, 9.0, 1e-9);
    // The circle reaches past the pole (89.5 + 1 > 90), so it touches every RA. The bounds must
    // then be the full circle, with the declination cut at 90.
    vur::detail::fieldBounds(10.0 * Deg, 89.5 * Deg, 1.0 * Deg, raMin, raMax, decMin, decMax);
    EXPECT_EQ(raMin, 0.0);
    EXPECT_EQ(raMax, 360.0);
    EXPECT_EQ(decMax, 90.0);
}

TEST(Ucac4Reader, LookUpByChartDesignation)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {{10.0, 0.05, 11000, 0, 0, 0, 0, 7}, {11.0, 0.05, 12000, 0, 0, 0, 0, 8}});
    vur::catalog::Ucac4Star s;
    std::int32_t error = 0;
    // The designation is the zone and the 1-based record number, so this is the star at RA 11.0.
    // The call returns 0 on success and -1 on failure, with the catalogue's code in error.
    ASSERT_EQ(vur::LookUpUcac4("451-000002", folder, s, error), 0);
    EXPECT_EQ(s.uniqueNumber, 8);
    EXPECT_EQ(vur::LookUpUcac4("451-000003", folder, s, error), -1);
    EXPECT_EQ(error, Ucac4Error::NotFound);
    EXPECT_EQ(vur::LookUpUcac4("4x1-000001", folder, s, error), -1);
    EXPECT_EQ(vur::LookUpUcac4("", folder, s, error), -1);
}

using published_fixture::ChartRun;
using published_fixture::smallField;

TEST(Ucac4Chart, StarsOfTheFolderOnASmallField)
{
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {83.80, -5.45, 11000, 0, 0, 21, 0, 1}, {83.82, -5.43, 13000, 0, 0, 0, 1, 2},
        {83.84, -5.44, 17000},                 // fainter than the limit
        {90.0, -5.40},                         // outside the field
    });
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.Ucac4Displayed = 1;
    r.Ucac4_path = folder;
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    // The map points into c.objects, so its entries have to be read before c runs another chart,
    // as happens at the end of this test.
    std::map<std::string, const vur::ChartObject *> seen;
    for (int i = 0; i < r.ObjectCount; ++i)
        if (c.objects[i].Catalogue == vur::CatalogueCode::Ucac4)
            seen[c.objects[i].Designation] = &c.objects[i];
    // Must come before the next check, whose message reads seen.begin() and needs a map that is
    // not empty.
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen.count("423-000001") && seen.count("423-000002")) << seen.begin()->first;
    const vur::ChartObject &a = *seen.at("423-000001");
    EXPECT_NEAR(a.Magnitude, 11.0f, 1e-4);
    // The first star has cdf 21 and objt 0 and must carry 5; the second has cdf 0 and objt 1 and
    // must carry 6.
    EXPECT_EQ(a.Flags, 1 | 4);            // double star, Hipparcos/Tycho source
    EXPECT_EQ(seen.at("423-000002")->Flags, 2 | 4);  // high proper motion
    // The chart gives radians; 1e-7 is about 0.02 arcseconds.
    EXPECT_NEAR(a.RightAscension, 83.80 * Deg, 1e-7);
    EXPECT_LE(std::fabs(a.X), 1.0f);

    r.Ucac4_path = dir.path().toStdString() + "/none";
    EXPECT_EQ(c.run(r), -1);
    EXPECT_EQ(r.ErrorNumber, Ucac4Error::CannotAccess);
}

TEST(Tycho2Chart, FlagsByteIsTheEntryKind)
{
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    if (QFile::exists(QString::fromStdString(data + "/vur.ty2")))
        GTEST_SKIP() << "the data folder's own Tycho-2 tier would be read";
    QTemporaryDir dir;
    // Six stars by the centre, of entry kinds 0..4 and a damaged 9.
    const int kinds[] = {0, 1, 2, 3, 4, 9};
    std::string records;
    for (int i = 0; i < 6; ++i) {
        StarRecord s{};
        const double ra = (120.0 + 0.01 * i) * Deg, dec = 20.0 * Deg;
        s.x = float(std::cos(dec) * std::cos(ra));
        s.y = float(std::cos(dec) * std::sin(ra));
        s.z = float(std::sin(dec));
        s.vmag = std::int16_t(8000 + i);
        s.bv = 500;
        // Packs the three parts of the designation into one integer: the first from bit 16, the
        // second from bit 2, the third in the lowest two bits. For i = 0 this is 6553600 + 4 + 1 =
        // 6553605, shown as 100-1-1.
        s.id = (100 << 16) | ((i + 1) << 2) | 1;
        s.constellation = -1;
        s.flags = std::uint8_t(kinds[i]);
        records.append(reinterpret_cast<const char *>(&s), sizeof s);
    }
    FileHeader h{};
    // Copies 8 bytes, the seven letters and the terminating zero.
    std::memcpy(h.magic, "QORCAT1", 8);
    h.kind = 1;
    h.recordSize = sizeof(StarRecord);
    h.count = 6;
    h.zoneCount = 90;
    std::string file(reinterpret_cast<const char *>(&h), sizeof h);
    const int zone = zoneOf(20.0 * Deg);
    // Writes 91 start indices for 90 zones, so that the last zone has an end as well. A zone's
    // stars run from its own start to the next one: the zone at declination 20 gets 0 to 6, and
    // all others are empty.
    for (int z = 0; z <= 90; ++z) {
        const std::uint32_t start = z <= zone ? 0u : 6u;
        file.append(reinterpret_cast<const char *>(&start), 4);
    }
    file += records;
    const QString path = dir.filePath(QStringLiteral("tycho.ty2"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file.data(), qint64(file.size()));
    // Closing writes out the buffer; the chart opens the file by its path and would otherwise find
    // it incomplete.
    f.close();

    vur::ChartRequest r = smallField(data, 120.03, 20.0, 1.0);
    r.Tycho2Displayed = 1;
    r.Tycho2_path = path.toStdString();
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber << " " << r.ErrorDetailText;
    std::map<std::string, int> flags;
    for (int i = 0; i < r.ObjectCount; ++i)
        if (c.objects[i].Catalogue == vur::CatalogueCode::Tycho2)
            flags[c.objects[i].Designation] = c.objects[i].Flags;
    // Kinds 0 to 4 come through unchanged and the damaged 9 becomes 0. Comparing whole maps also
    // catches a star that is lost or added.
    const std::map<std::string, int> expected{{"100-1-1", 0}, {"100-2-1", 1}, {"100-3-1", 2},
                                              {"100-4-1", 3}, {"100-5-1", 4}, {"100-6-1", 0}};
    EXPECT_EQ(flags, expected);
}

} // namespace

namespace {

// UCAC3 and UCAC2 zone files (0.5-degree zones): one bright and one faint star by the
// centre, one outside the field.
TEST(ZonedChart, Ucac3AndUcac2StarsOnASmallField)
{
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    // The pointers to members let one loop body set the path and the switch of either catalogue in
    // the request. spd tells whether declination is counted from the south pole or from the
    // equator.
    struct Case {
        const char *name;
        std::size_t size;
        bool spd;
        int magOffset, magScale;  // magnitude word and its units per magnitude
        std::int16_t code;
        std::string vur::ChartRequest::*path;
        std::int16_t vur::ChartRequest::*flag;
    };
    const Case cases[] = {
        {"UCAC3", 84, true, 8, 1000, vur::CatalogueCode::Ucac3, &vur::ChartRequest::Ucac3_path,
         &vur::ChartRequest::Ucac3Displayed},
        {"UCAC2", 44, false, 8, 100, vur::CatalogueCode::Ucac2, &vur::ChartRequest::Ucac2_path,
         &vur::ChartRequest::Ucac2Displayed},
    };
    for (const Case &c : cases) {
        // A new folder for each case, because both catalogues use the same file name, z241, with
        // records of different length (84 and 44 bytes).
        QTemporaryDir dir;
        const double stars[][3] = {{150.00, 30.10, 11.5}, {150.02, 30.12, 17.0}, {160.0, 30.1, 10.0}};
        std::string bytes;
        for (const auto &s : stars) {
            std::string r(c.size, '\0');
            auto *p = reinterpret_cast<unsigned char *>(r.data());
            put32(p, std::llround(s[0] * 3.6e6));
            // Declination 30.10 is stored as 432360000 when counted from the pole and as 108360000
            // when counted from the equator.
            put32(p + 4, std::llround((s[1] + (c.spd ? 90.0 : 0.0)) * 3.6e6));
            put16(p + c.magOffset, int(std::lround(s[2] * c.magScale)));
            bytes += r;
        }
        // 120.1 / 0.5 = 240.2 gives zone 241. All three stars fall in it and are listed in rising
        // RA, so the bright one is record 1.
        const int zone = int(std::floor((30.1 + 90.0) / 0.5)) + 1;
        QFile f(dir.filePath(QStringLiteral("z%1").arg(zone, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        f.close();
        vur::ChartRequest r = smallField(data, 150.01, 30.11, 0.5);
        r.*(c.flag) = 1;
        r.*(c.path) = dir.path().toStdString();
        ChartRun run;
        ASSERT_EQ(run.run(r), 0) << c.name << " " << r.ErrorNumber;
        std::vector<std::string> ids;
        for (int i = 0; i < r.ObjectCount; ++i)
            if (run.objects[i].Catalogue == c.code) {
                ids.push_back(run.objects[i].Designation);
                EXPECT_NEAR(run.objects[i].Magnitude, 11.5f, 1e-3) << c.name;
            }
        char expected[16];
        std::snprintf(expected, sizeof expected, "%03d-000001", zone);
        // UCAC2 stars are designated by their catalogue number (here the only zone file).
        if (c.code == vur::CatalogueCode::Ucac2)
            std::snprintf(expected, sizeof expected, "1");
        EXPECT_EQ(ids, std::vector<std::string>{expected}) << c.name;
    }
}

} // namespace
