// The CMC15 reader on small files in its layout (five-degree text files): decoding, fields
// at 0h and zone edges, damage, the accelerator and its zone-by-zone rebuild, the
// information look-up and the stars on a chart.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <set>

#include "publishedfixture.h"
#include "vur/cmc15.h"
#include "vur/publishedstars.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;

// One star as the tests describe it, with its position in degrees. The default magnitudes differ,
// so a test can tell which of the two was used.
struct Star {
    std::string id;
    double ra, dec;
    double r = 12.5;   // blank below -999
    // Blank below -999 in the same way as r.
    double j = 11.25;
};

// Builds one catalogue line of fixed columns: 107 characters and a newline when the id has at most
// 19 characters. The sizes worked out in the tests below rest on that length.
std::string line(const Star &s)
{
    char b[200];
    char r[8], j[8];
    if (s.r > -999.0)
        std::snprintf(r, sizeof r, "%6.3f", s.r);
    else
        std::snprintf(r, sizeof r, "      ");
    // A missing magnitude is written as six spaces, the width of a printed one, so the columns
    // after it stay where they are.
    if (s.j > -999.0)
        std::snprintf(j, sizeof j, "%6.3f", s.j);
    else
        std::snprintf(j, sizeof j, "      ");
    std::snprintf(b, sizeof b, "%-19s %11.7f %11.7f %4d %4d %5d %3d %3d %3d %s %5.3f %s %6.3f %6.3f %1d",
                  s.id.c_str(), s.ra, s.dec, 35, 42, 1234, 12, 11, 10, r, 0.021, j, 10.875, 10.5, 1);
    return std::string(b) + "\n";
}

std::string fileOf(double dec)
{
    char name[32];
    std::snprintf(name, sizeof name, "cmc15_%02d.dat", std::min(35, int(std::floor((dec + 90.0) / 5.0))));
    return name;
}

std::string writeCatalogue(const QTemporaryDir &dir, std::vector<Star> stars)
{
    // Sorting before the stars are split up leaves each file in order of right ascension, which a
    // search by bisection needs. The vector is a copy, so the caller's order is kept.
    std::sort(stars.begin(), stars.end(), [](const Star &a, const Star &b) { return a.ra < b.ra; });
    std::map<std::string, std::string> files;
    // A file comes into being when its first star is added, so a zone without stars has no file at
    // all.
    for (const Star &s : stars)
        files[fileOf(s.dec)] += line(s);
    for (const auto &f : files)
        writeBytes(dir.filePath(QString::fromStdString(f.first)).toStdString(), f.second);
    return dir.path().toStdString();
}

// Builds the accelerator as the library expects it, zone by zone from 0 to 35, with the first
// argument true on zone 35 to complete it. A failed ASSERT leaves this helper but not the test
// that called it.
void rebuildAccelerator(const std::string &folder, const std::string &accel)
{
    vur::UseCmc15Folders(folder, accel);
    std::int32_t error = -1;
    for (int z = 0; z < Cmc15Zones; ++z)
        ASSERT_EQ(vur::ComputeCmc15Accelerator(z == 35, std::int16_t(z), error), 0) << error;
}

std::vector<std::string> idsOf(TextZoneCatalogue &c, double decMin, double decMax, double raMin, double raMax,
                               std::int16_t *error = nullptr)
{
    std::vector<std::string> out;
    // readLines narrows by right ascension but works on whole five-degree files, so declination is
    // checked here on the decoded star. Lines that don't decode are left out without a sign;
    // damage shows up in the returned code.
    const std::int16_t e = c.readLines(decMin, decMax, raMin, raMax, [&](std::string_view l, int) {
        Cmc15Star s;
        if (decodeCmc15(l, s) && s.dec >= decMin && s.dec <= decMax)
            out.push_back(s.id);
    });
    if (error)
        *error = e;
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Cmc15Reader, DecodesEveryColumn)
{
    Cmc15Star s;
    ASSERT_TRUE(decodeCmc15(line({"J081649.84-123456.7", 124.2076667, -12.5824167}), s));
    EXPECT_EQ(s.id, "J081649.84-123456.7");
    EXPECT_NEAR(s.ra, 124.2076667, 1e-9);
    EXPECT_NEAR(s.dec, -12.5824167, 1e-9);
    EXPECT_FLOAT_EQ(s.raDeviation, 35.0f);
    EXPECT_FLOAT_EQ(s.decDeviation, 42.0f);
    EXPECT_EQ(s.epochDays, 1234);
    EXPECT_EQ(s.observations, 12);
    EXPECT_EQ(s.astrometric, 11);
    EXPECT_EQ(s.photometric, 10);
    EXPECT_FLOAT_EQ(s.r, 12.5f);
    EXPECT_FLOAT_EQ(s.magDeviation, 0.021f);
    EXPECT_FLOAT_EQ(s.j, 11.25f);
    EXPECT_FLOAT_EQ(s.h, 10.875f);
    EXPECT_FLOAT_EQ(s.k, 10.5f);
    EXPECT_EQ(s.photometricFlag, 1);

    // A magnitude of -1000 makes line() write blanks, and the decoder turns blanks back into
    // -1000.
    ASSERT_TRUE(decodeCmc15(line({"J1", 1.0, 1.0, -1000.0}), s));
    EXPECT_EQ(s.r, -1000.0f) << "a blank magnitude is missing";
    double ra, dec;
    float m;
    std::string_view id;
    ASSERT_TRUE(decodeCmc15Chart(line({"J1", 1.0, 1.0, -1000.0}), ra, dec, m, id));
    EXPECT_FLOAT_EQ(m, 11.25f) << "J stands in for a missing r'";
    // With r' and J both blank the chart decoder still accepts the star and gives it magnitude 20,
    // so a star without photometry counts as a faint one.
    ASSERT_TRUE(decodeCmc15Chart(line({"J1", 1.0, 1.0, -1000.0, -1000.0}), ra, dec, m, id));
    EXPECT_FLOAT_EQ(m, 20.0f);
    EXPECT_FALSE(decodeCmc15("garbage", s));
    // The first 100 characters end inside the K column, which runs from character 100 to 105, so
    // neither a whole K nor the flag at character 107 is left.
    EXPECT_FALSE(decodeCmc15(line({"J1", 1.0, 1.0}).substr(0, 100), s)) << "cut before the flag";
    // The range of right ascension is half open: 360 is refused, since that direction is written
    // as 0.
    EXPECT_FALSE(decodeCmc15(line({"J1", 360.0, 1.0}), s)) << "RA out of range";
    EXPECT_FALSE(decodeCmc15(line({"J1", 10.0, 91.0}), s)) << "Dec out of range";
}

TEST(Cmc15Reader, FilesAreFiveDegreeZones)
{
    const auto bands = cmc15Bands();
    ASSERT_EQ(bands.size(), 36u);
    EXPECT_EQ(bands[0].name, "cmc15_00.dat");
    EXPECT_DOUBLE_EQ(bands[0].decMin, -90.0);
    EXPECT_EQ(bands[18].name, "cmc15_18.dat");
    // Band 18 starts at -90 + 18 * 5 = 0, so the equator itself belongs to the northern file.
    EXPECT_DOUBLE_EQ(bands[18].decMin, 0.0);
    EXPECT_DOUBLE_EQ(bands[35].decMax, 90.0);
}

TEST(Cmc15Reader, FieldsAtZeroHoursAndZoneEdgesReadOnlyTheirFiles)
{
    QTemporaryDir dir;
    std::vector<Star> stars = {
        {"J235948.00+020000.0", 359.95, 2.0}, {"J000004.80+020000.0", 0.02, 2.0}, {"J120000.00+020000.0", 180.0, 2.0},
        {"J004000.00-000300.0", 10.0, -0.05},  // zone 17
        {"J004000.00+050000.0", 10.0, 5.0},    // first of zone 19 (edge)
        {"J004000.00+045959.0", 10.0, 4.9997}, // last of zone 18
    };
    // Filler at declination 3 makes file 18 some 324,000 bytes long. It spans right ascensions 20
    // to 319.9 and so stays clear of the boxes around 0h and 10 degrees.
    for (int i = 0; i < 3000; ++i)
        stars.push_back({"F" + std::to_string(i), 20.0 + i * 0.1, 3.0});
    const std::string folder = writeCatalogue(dir, stars);
    const std::string accel = folder + "/vur.cmi";
    // The first pass runs before any accelerator has been built; the second builds one over the
    // same files and must give the same stars.
    for (const bool withAccelerator : {false, true}) {
        SCOPED_TRACE(withAccelerator ? "accelerator" : "bisection");
        if (withAccelerator)
            rebuildAccelerator(folder, accel);
        CountingLayer files;
        TextZoneCatalogue cat(files, cmc15Bands(), cmc15Ra, Cmc15Errors);
        ASSERT_TRUE(cat.open(folder, withAccelerator ? accel : std::string()));
        // The last column lists the files that may be read. The box around the equator must open
        // file 18 although no star there matches, and a box over zones without files gives no
        // stars and no error.
        const struct {
            const char *name;
            double decMin, decMax, raMin, raMax;
            std::vector<std::string> ids;
            std::set<std::string> files;
        } rows[] = {
            {"through 0h", 1.9, 2.1, 359.9, 0.1, {"J000004.80+020000.0", "J235948.00+020000.0"}, {"cmc15_18.dat"}},
            {"either side of the equator", -0.1, 0.1, 9.0, 11.0, {"J004000.00-000300.0"},
             {"cmc15_17.dat", "cmc15_18.dat"}},
            {"zone edge", 4.99, 5.01, 9.0, 11.0, {"J004000.00+045959.0", "J004000.00+050000.0"},
             {"cmc15_18.dat", "cmc15_19.dat"}},
            {"absent zones", 60.0, 61.0, 0.0, 360.0, {}, {}},
        };
        for (const auto &r : rows) {
            // Clears the counts so that each row is judged on its own reads.
            files.clear();
            std::int16_t e = -1;
            EXPECT_EQ(idsOf(cat, r.decMin, r.decMax, r.raMin, r.raMax, &e), r.ids) << r.name;
            EXPECT_EQ(e, 0) << r.name;
            std::set<std::string> touched;
            std::size_t total = 0;
            for (const auto &b : files.bytes)
                if (b.first != "vur.cmi") {
                    touched.insert(b.first);
                    total += b.second;
                }
            EXPECT_EQ(touched, r.files) << r.name;
            EXPECT_LT(total, 40000u) << r.name << ": the 3,000-line zone file is not read whole";
        }
    }
}

TEST(Cmc15Reader, DamageAndRebuildFailures)
{
    QTemporaryDir dir;
    const std::string folder =
        writeCatalogue(dir, {{"J1", 10.0, 2.0}, {"J2", 11.0, 2.0}, {"J3", 12.0, 2.0}});
    const QString path = dir.filePath(QStringLiteral("cmc15_18.dat"));
    const QByteArray bytes = qor::test::readFile(path);
    SystemFileLayer files;
    // Cutting 30 bytes from three 108-byte lines leaves two whole lines and 78 characters of the
    // third. The whole lines are still delivered along with the error, so a caller can't take the
    // presence of stars as success. An empty file counts as a zone without stars.
    const struct {
        const char *name;
        QByteArray content;
        std::vector<std::string> ids;
        std::int16_t error;
    } rows[] = {
        {"whole", bytes, {"J1", "J2", "J3"}, 0},
        {"truncated last line", bytes.left(bytes.size() - 30), {"J1", "J2"}, Cmc15Error::DataRead},
        {"empty file", QByteArray(), {}, 0},
    };
    for (const auto &r : rows) {
        qor::test::writeFile(path, r.content);
        TextZoneCatalogue cat(files, cmc15Bands(), cmc15Ra, Cmc15Errors);
        ASSERT_TRUE(cat.open(folder, std::string()));
        std::int16_t e = -1;
        EXPECT_EQ(idsOf(cat, 0.0, 4.0, 0.0, 360.0, &e), r.ids) << r.name;
        EXPECT_EQ(e, r.error) << r.name;
    }
    qor::test::writeFile(path, bytes);

    std::int32_t error = 0;
    const std::string accel = folder + "/vur.cmi";
    vur::UseCmc15Folders(folder, accel);
    // Zones run from 0 to 35, so 36 and -1 are the nearest values outside on either side.
    EXPECT_EQ(vur::ComputeCmc15Accelerator(0, 36, error), -1);
    EXPECT_EQ(error, Cmc15Error::Zones);
    EXPECT_EQ(vur::ComputeCmc15Accelerator(0, -1, error), -1);
    EXPECT_EQ(error, Cmc15Error::Zones);
    // A rebuild stopped before its last zone leaves the old accelerator in place.
    qor::test::writeFile(QString::fromStdString(accel), QByteArray("old"));
    // Zones 0 to 19 include 18, the one that holds the stars, so the unfinished rebuild has real
    // entries that must not reach the index file.
    for (int z = 0; z < 20; ++z)
        ASSERT_EQ(vur::ComputeCmc15Accelerator(0, std::int16_t(z), error), 0) << error;
    EXPECT_EQ(qor::test::readFile(QString::fromStdString(accel)), QByteArray("old"));
    vur::UseCmc15Folders(folder, dir.filePath(QStringLiteral("no/such/vur.cmi")).toStdString());
    // An index path that can't be written is reported on zone 0, before the other zones are worked
    // through.
    EXPECT_EQ(vur::ComputeCmc15Accelerator(0, 0, error), -1);
    EXPECT_EQ(error, Cmc15Error::AcceleratorWrite);
    vur::UseCmc15Folders(folder, std::string());
    // Zone 35 flagged as the last, with none of the zones before it built for the folders just
    // set, is refused: the final piece can't stand alone.
    EXPECT_EQ(vur::ComputeCmc15Accelerator(1, 35, error), -1);
    EXPECT_EQ(error, Cmc15Error::Zones);
}

// A rebuild over a folder holding no CMC15 file (set to nothing, missing, empty, or
// holding only other files) is refused on its first zone with the catalogue's "cannot
// access" text and leaves the index in use as it was; a folder with one zone file builds.
TEST(Cmc15Reader, RebuildWithoutTheCatalogueKeepsTheOldIndex)
{
    // The index has a folder of its own, so writing it doesn't put a file into the catalogue
    // folders under test, and the empty one stays empty.
    QTemporaryDir dir, index, empty, other;
    writeCatalogue(dir, {{"J1", 10.0, 2.0}, {"J2", 11.0, 2.0}});
    writeBytes(other.filePath(QStringLiteral("readme.txt")).toStdString(), "not a zone\n");
    const std::string accel = index.filePath(QStringLiteral("vur.cmi")).toStdString();
    const struct {
        const char *name;
        std::string folder;
        std::int32_t error;
    } rows[] = {
        {"no folder set", std::string(), Cmc15Error::CannotAccess},
        {"missing folder", dir.filePath(QStringLiteral("none")).toStdString(), Cmc15Error::CannotAccess},
        {"empty folder", empty.path().toStdString(), Cmc15Error::CannotAccess},
        {"other files only", other.path().toStdString(), Cmc15Error::CannotAccess},
        {"one zone file", dir.path().toStdString(), 0},
    };
    for (const auto &r : rows) {
        const QByteArray old("the index of a good catalogue");
        // The marker is written again for each row, so a row can't pass on what an earlier one
        // left behind.
        qor::test::writeFile(QString::fromStdString(accel), old);
        vur::UseCmc15Folders(r.folder, accel);
        std::int32_t error = -1;
        std::int16_t result = 0;
        int zone = 0;
        // The loop steps zone on before it looks at the result, so a refusal on zone 0 ends with
        // zone equal to 1, which is what the check below expects.
        for (; zone < Cmc15Zones && result == 0; ++zone)
            result = vur::ComputeCmc15Accelerator(zone == Cmc15Zones - 1, std::int16_t(zone), error);
        if (r.error != 0) {
            EXPECT_EQ(result, -1) << r.name;
            EXPECT_EQ(zone, 1) << r.name << ": refused on the first zone";
            EXPECT_EQ(error, r.error) << r.name;
            EXPECT_EQ(qor::test::readFile(QString::fromStdString(accel)), old) << r.name;
            // A refused rebuild mustn't leave its partial file beside the index either.
            EXPECT_FALSE(QFile::exists(QString::fromStdString(accel + ".part"))) << r.name;
        } else {
            EXPECT_EQ(result, 0) << r.name << ": error " << error;
            EXPECT_NE(qor::test::readFile(QString::fromStdString(accel)), old) << r.name;
        }
    }
}

TEST(Cmc15Chart, StarsOnASmallFieldAndTheirInformation)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {"J053512.00-052700.0", 83.80, -5.45, 11.0}, {"J053516.80-052548.0", 83.82, -5.43, 13.0},
        {"J053521.60-052624.0", 83.84, -5.44, 17.0, 16.5},  // fainter than the limit
        {"J060000.00-052400.0", 90.0, -5.40},               // outside the field
    });
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.Cmc15Displayed = 1;
    r.Cmc15_path = folder;
    // Nothing has written this index file in the test, so the chart has to manage with the zone
    // files alone.
    r.Cmc15IndexPath = folder + "/vur.cmi";
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto seen = c.of(r, vur::CatalogueCode::Cmc15);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen.count("J053512.00-052700.0") && seen.count("J053516.80-052548.0"));
    EXPECT_NEAR(seen.at("J053512.00-052700.0")->Magnitude, 11.0f, 1e-4);
    EXPECT_TRUE(vur::PublishedCatalogueReadable(vur::CatalogueCode::Cmc15, r));

    const vur::ChartObject &o = *seen.at("J053516.80-052548.0");
    Cmc15Star s;
    std::int32_t error = -1;
    // The position goes in as radians and the star comes back in degrees. The id has to match too:
    // J999 at the same position is not found.
    ASSERT_EQ(vur::InfoCmc15("J053516.80-052548.0", float(o.RightAscension), float(o.Declination), s, error), 0)
        << error;
    EXPECT_NEAR(s.dec, -5.43, 1e-7);
    EXPECT_EQ(s.epochDays, 1234);
    EXPECT_EQ(vur::InfoCmc15("J999", float(o.RightAscension), float(o.Declination), s, error), -1);
    EXPECT_EQ(error, Cmc15Error::NotFound);

    r.Cmc15_path = folder + "/none";
    // The failed run also moves the library to the unreadable folder. InfoCmc15 takes no folder of
    // its own, so the look-up that worked above now ends in CannotAccess.
    EXPECT_EQ(c.run(r), -1);
    EXPECT_EQ(r.ErrorNumber, Cmc15Error::CannotAccess);
    EXPECT_FALSE(vur::PublishedCatalogueReadable(vur::CatalogueCode::Cmc15, r));
    EXPECT_EQ(vur::InfoCmc15("J053516.80-052548.0", float(o.RightAscension), float(o.Declination), s, error), -1);
    EXPECT_EQ(error, Cmc15Error::CannotAccess);
}

// A rebuild runs on a worker thread while the window thread looks stars up and computes
// charts: the library's catalogue state is replaced under its lock, so every look-up and
// chart sees either the old or the new accelerator, never a catalogue being dropped.
TEST(Cmc15Rebuild, LookUpsAndChartsDuringARebuildOnAnotherThread)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {"J053512.00-052700.0", 83.80, -5.45, 11.0}, {"J053516.80-052548.0", 83.82, -5.43, 13.0},
        {"J120000.00+100000.0", 180.0, 10.0}, {"J000001.00-400000.0", 0.004, -40.0},
    });
    const std::string accel = folder + "/vur.cmi";
    // A complete accelerator is in place before the worker starts, so the first look-ups already
    // have an old one to fall back on.
    rebuildAccelerator(folder, accel);
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.Cmc15Displayed = 1;
    r.Cmc15_path = folder;
    r.Cmc15IndexPath = accel;
    ChartRun c;
    // This run also sets the catalogue that the look-ups below use, so it has to come before them.
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;

    std::atomic<bool> stop{false};
    // Both threads touch these counters and the stop flag, hence the atomics. The request and the
    // chart run stay with the main thread.
    std::atomic<int> rebuilds{0}, failedPieces{0};
    std::thread worker([&] {
        while (!stop) {
            std::int32_t error = 0;
            // Checking stop between zones lets the worker quit in the middle of a rebuild.
            // Failures are counted here and judged by the main thread after the join.
            for (int z = 0; z < Cmc15Zones && !stop; ++z)
                if (vur::ComputeCmc15Accelerator(z == Cmc15Zones - 1, std::int16_t(z), error) != 0)
                    ++failedPieces;
            // A rebuild cut short by stop is counted too, so the 3 asked for at the end mean at
            // least two complete ones.
            ++rebuilds;
        }
    });
    int lookUps = 0, charts = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Goes on until there are 20 rebuilds and 2000 rounds of look-ups, but gives up after 20
    // seconds so that a slow machine can't hold the test for long.
    while ((rebuilds < 20 || lookUps < 2000) && std::chrono::steady_clock::now() < until) {
        Cmc15Star s;
        std::int32_t error = -1;
        ASSERT_EQ(vur::InfoCmc15("J053516.80-052548.0", float(83.82 * Deg), float(-5.43 * Deg), s, error), 0)
            << error;
        // The second star is in file 10 and the first in file 16, so each round reads two
        // different zones of the accelerator.
        ASSERT_EQ(vur::InfoCmc15("J000001.00-400000.0", float(0.004 * Deg), float(-40.0 * Deg), s, error), 0)
            << error;
        ++lookUps;
        // Charts cost more than look-ups, so one is computed every 25 rounds, which makes 80 over
        // 2000 rounds.
        if (lookUps % 25 == 0) {
            ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
            ASSERT_EQ(c.of(r, vur::CatalogueCode::Cmc15).size(), 2u);
            ++charts;
        }
    }
    // The flag has to be set before the join, because the worker loops until it sees it.
    stop = true;
    worker.join();
    EXPECT_GE(rebuilds, 3) << "the rebuild ran meanwhile";
    EXPECT_EQ(failedPieces, 0);
    EXPECT_GT(charts, 0);
}

} // namespace
